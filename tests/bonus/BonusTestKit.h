// Test kit of the bonus modes: the game's own GameScene (with its special level) over a bare shell
// dialog layer, a scripted video source, and the analytics events sent during the test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bonus/G_SpRewardConfig.h"
#include "bonus/SpLevelController.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "native/Platform.h"
#include "state/GameManager.h"

namespace bonustest {

// Every analytics event sent while it lives.
struct Events {
  std::vector<std::string> names;
  int id;
  Events() : id(Platform::AddEventSink([this](const std::string& n) { names.push_back(n); })) {}
  ~Events() { Platform::RemoveEventSink(id); }
  int Count(const std::string& n) const {
    int c = 0;
    for (const auto& x : names) c += x == n;
    return c;
  }
};

// One table entry of weight 1.
inline std::vector<SpLevelRewardItem> One(float amount, ItemType type) {
  SpLevelRewardItem it;
  it.Weight = 1;
  it.type = type;
  it.amount = amount;
  return {it};
}

// The game scene of a returning player on level 2 with its special level, ready for a test.
class BonusWorld : public playtest::PlayWorld {
 public:
  BonusWorld() : playtest::PlayWorld(false) {
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    GameManager::SetLevel(2);
    gm = Load();
    h.Step(5);
    sp = SpLevelController::instance.Get();
    cfg = G_SpRewardConfig::instance.Get();
  }
  // Fixed tables: each hit pays `hit`, a gold break `goldBreak`, each cash band's break its own amount.
  void FixTables(float hit, float goldBreak) {
    cfg->goldConfigList = One(hit, ItemType::Gold);
    cfg->moneyConfigList = One(hit, ItemType::Money);
    cfg->goldBoxBreakReward = One(goldBreak, ItemType::Gold);
    cfg->moneyBoxBreakReward.assign(4, {});
    for (int b = 0; b < 4; ++b) cfg->moneyBoxBreakReward[static_cast<size_t>(b)].list = One(1.0f + b, ItemType::Money);
  }
  // Starts a special level and waits until shooting is allowed.
  void StartAndRun(ItemType type, bool again = false) {
    sp->StartSpLevel(type, again);
    h.StepSeconds(1.75);
    ASSERT_TRUE(sp->isStart);
  }
  // n bullets fired ten a second, then the last one waited for until it reached the chest.
  void Hit(int n) {
    for (int i = 0; i < n; ++i) {
      sp->Shot();
      h.StepSeconds(0.1);
    }
    h.StepSeconds(0.2);
  }
  int OpenDialogs(const std::string& name) const {
    int c = 0;
    if (DialogLayerManager* dlm = DialogLayerManager::intance.Get())
      for (engine::Transform* t : dlm->transform()->children())
        c += t->gameObject()->name() == name && !t->gameObject()->IsDestroyed();
    return c;
  }

  GamePlayManager* gm = nullptr;
  SpLevelController* sp = nullptr;
  G_SpRewardConfig* cfg = nullptr;
};

}  // namespace bonustest

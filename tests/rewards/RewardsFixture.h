// RewardsFixture: a harness world for the daily-reward dialogs and controllers.
//
// - The game's own content (templates, art, text table), the text table loaded.
// - A persistent dialog root carrying the DialogLayerManager, as the shell has.
// - TopBar(): a persistent top bar that carries only the BalancePanel (the reward flights), with its three
//   counters placed where the real top bar has them.
// - Every state hook and event channel empty, analytics events recorded, the ad facade reset.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "gameplay/BalancePanel.h"
#include "harness/Harness.h"
#include "native/Platform.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"

namespace rewardstest {

using json = nlohmann::json;

// 2026-01-01 00:00:00 UTC: 08:00 of a UTC+8 day that runs until 16:00 UTC.
constexpr int64_t kNow = 1767225600;

// Counts the dispatches of an event it is added for.
struct EventCount {
  int n = 0;
  void Hit() { ++n; }
};

class RewardsFixture : public ::testing::Test {
 protected:
  RewardsFixture() : h(kNow) {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel, const std::string& l) { logLines.push_back(l); });
    GameHooks::ClearAll();
    EventCenter::ClearData();
    GameConst::NoAd = false;
    GameConst::IsDebug = false;
    ADManager::ResetForTests();
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& e) { events.push_back(e); });
    LanguageManager::Instance()->Setup();
    engine::GameObject* dialogs = engine::GameObject::Create("Dialogs", nullptr, true);
    dialogs->AddComponent<DialogLayerManager>();
    engine::DontDestroyOnLoad(dialogs);
  }
  ~RewardsFixture() override {
    h.world.reset();
    GameHooks::ClearAll();
    EventCenter::ClearData();
    ADManager::ResetForTests();
    Platform::ClearSinks();
    GameConst::NoAd = false;
    GameConst::IsDebug = false;
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }

  // The reward flights' owner, as the persistent top bar carries it.
  BalancePanel* TopBar() {
    auto counter = [](const char* name, float x) {
      return json{{"name", name}, {"rect", {{"size", {60, 60}}, {"pos", {x, 600}}}}};
    };
    json node = {{"name", "TopBar"},
                 {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}}},
                 {"components",
                  {{{"type", "BalancePanel"},
                    {"money_pos", {{"path", "./Money"}}},
                    {"chip_pos", {{"path", "./Gold"}}},
                    {"fragment_pos", {{"path", "./Fragment"}}},
                    {"moneyItem", {{"template", "FlyMoneyIcon"}}},
                    {"chipItem", {{"template", "FlyGoldIcon"}}},
                    {"fragmentItem", {{"template", "FlyFragmentIcon"}}}}}},
                 {"children", {counter("Gold", -200), counter("Money", 0), counter("Fragment", 200)}}};
    engine::GameObject* go = engine::Content::BuildNode(node, nullptr, "rewards fixture");
    engine::DontDestroyOnLoad(go);
    return go->GetComponent<BalancePanel>();
  }

  // A template made on a persistent overlay canvas, as the shell's panels and the screens' boxes are.
  engine::GameObject* OnCanvas(const std::string& templ) {
    if (!canvas_) {
      canvas_ = engine::Content::BuildNode(
          json{{"name", "Canvas"}, {"rect", json::object()}, {"components", {{{"type", "Canvas"}}}}}, nullptr,
          "rewards fixture");
      engine::DontDestroyOnLoad(canvas_.Get());
    }
    engine::GameObject* go = engine::Instantiate(templ, canvas_->transform());
    EXPECT_NE(go, nullptr) << templ;
    return go;
  }
  // Videos pay at once: the ad facade's debug shortcut (a real rewarded request, no video shown).
  static void VideosPay() {
    GameConst::IsDebug = true;
    GameConst::NoAd = true;
  }
  // No video is ready: a request shows the "not ready" toast and never pays.
  static void VideosDoNotPay() {
    GameConst::IsDebug = false;
    GameConst::NoAd = false;
  }
  // The next UTC+8 day (a day begins at 16:00 UTC), `days` later.
  void NextDay(int days = 1) { h.clock->AdvanceMillis(int64_t{86400} * 1000 * days); }

  // Opens `name` as the features do and returns its component (null, with a failure, when missing).
  template <class T>
  T* Open(const std::string& name) {
    engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName(name);
    EXPECT_NE(go, nullptr) << name;
    T* c = go ? go->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << name << " carries no such component";
    return c;
  }
  // The open dialog of that name (null when none or closing).
  engine::GameObject* OpenDialog(const std::string& name) const {
    DialogLayerManager* d = DialogLayerManager::intance.Get();
    if (!d) return nullptr;
    for (engine::Transform* c : d->transform()->children())
      if (c->gameObject()->name() == name && !c->gameObject()->IsDestroyed()) return c->gameObject();
    return nullptr;
  }
  static std::string Text(engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->Find(path) : nullptr;
    auto* t = o ? o->GetComponent<engine::UIText>() : nullptr;
    return t ? t->text : "<no label at " + path + ">";
  }
  static bool Shown(engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->Find(path) : nullptr;
    return o && o->activeSelf();
  }
  // Taps the button at `path` (as the player's tap would run it).
  static void Click(engine::GameObject* root, const std::string& path) {
    engine::GameObject* o = root ? root->Find(path) : nullptr;
    auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
    ASSERT_NE(b, nullptr) << "no button at " << path;
    b->Click();
  }
  bool Sent(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }

  engine::test::Harness h;
  engine::Ref<engine::GameObject> canvas_;
  std::vector<std::string> events;
  std::vector<std::string> logLines;
};

}  // namespace rewardstest

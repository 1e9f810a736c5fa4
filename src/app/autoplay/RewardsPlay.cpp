// RewardsPlay: taps for the check-in panel, the online box and the floating box.
#include "app/autoplay/RewardsPlay.h"

#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "app/autoplay/Autoplay.h"
#include "app/autoplay/TreeMemo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "rewards/FloatBoxController.h"
#include "rewards/SignLayer.h"
#include "state/GCache.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "ui/UITool.h"
#include "ui/LanguageManager.h"

namespace autoplay {
namespace {

struct Counts {
  int checkIns = 0, onlineBoxes = 0, floatPaid = 0;
  int lastSignDays = -1, lastOnline = -1, lastFloat = -1;
  double nextScan = 0;
  double holdUntil = 0;       // waiting for a video the bot asked for
  double nextSignTry = 0;     // the check-in video is asked for at most this often
  engine::Ref<engine::GameObject> videoAsked;  // the dialog whose video the bot asked for
  TreeMemo<SignLayer> sign;                // the check-in panel and the floating box, found again only
  TreeMemo<FloatBoxController> floatBox;   // after the tree changed
};
// static: the built-in player's reward steps; cleared by RewardsPlay::Reset at Install
Counts g;

// Counters that only grow within a day: the run's count follows their rises.
void Follow(int now, int& last, int& count) {
  if (last >= 0 && now > last) count += now - last;
  last = now;
}

engine::GameObject* Dialog(const char* name) {
  DialogLayerManager* m = DialogLayerManager::intance.Get();
  if (!m) return nullptr;
  for (engine::Transform* c : m->transform()->children())
    if (c->gameObject()->name() == name && c->gameObject()->activeInHierarchy() && !c->gameObject()->IsDestroyed())
      return c->gameObject();
  return nullptr;
}

engine::Button* ButtonAt(engine::GameObject* root, const char* path) {
  return root ? TransformExt::FindButton(root->transform(), path) : nullptr;
}

// The menus' button of that name (the one with the given child), wherever the screen has it.
engine::Button* MenuButton(const char* name, const char* child) {
  for (engine::Button* b : TreeButtons())
    if (b->gameObject()->name() == name && b->transform()->Find(child)) return b;
  return nullptr;
}

// A video button: pressed once per dialog, then the bot waits for the video.
bool AskVideo(double now, engine::GameObject* dialog, engine::Button* b, const RewardsPlay::Press& press) {
  if (g.videoAsked.Get() == dialog) return false;
  if (!press(b, 1.0f)) return false;
  g.videoAsked = dialog;
  g.holdUntil = now + 4.0;
  return true;
}

}  // namespace

void RewardsPlay::Reset() { g = Counts{}; }

bool RewardsPlay::Step(double now, bool watchAds, const Press& press) {
  Follow(GCache::SignDays(), g.lastSignDays, g.checkIns);
  Follow(GCache::DailyOnlineBoxCount(), g.lastOnline, g.onlineBoxes);
  Follow(PlayerInfo::GetFloatBoxTimes(), g.lastFloat, g.floatPaid);
  // A video asked for is opening or playing: nothing else until it is over (the driver sits through it).
  if (now < g.holdUntil && g.videoAsked) return true;
  if (ADManager::RewardPending() != ADManager::Pending::None) return false;
  if (now < g.nextScan) return false;
  g.nextScan = now + 0.25;

  if (engine::GameObject* d = Dialog("GetRewardLayer")) return press(ButtonAt(d, "Bg/btn_cool"), 0.5f);
  if (engine::GameObject* d = Dialog("FloatBoxLayer")) {
    if (watchAds && AskVideo(now, d, ButtonAt(d, "Bg/btn_ad"), press)) return true;
    return press(ButtonAt(d, "Bg/btn_close"), 0.5f);
  }
  if (engine::GameObject* d = Dialog("OnlineRewardLayer")) {
    if (watchAds && AskVideo(now, d, ButtonAt(d, "Bg/btn_cool"), press)) return true;
    return press(ButtonAt(d, "Bg/btn_get"), 0.5f);
  }
  if (engine::GameObject* d = Dialog("FragmentLayer")) return press(ButtonAt(d, "Bg/btn_close"), 0.5f);

  engine::World& w = engine::World::Get();
  if (SignLayer* s = g.sign.Get(&w, [&w] { return w.FindObjectOfType<SignLayer>(); });
      s && s->gameObject()->activeInHierarchy()) {
    if (watchAds && GCache::CanSign() && now >= g.nextSignTry && press(s->btn_sign.Get(), 1.0f)) {
      g.nextSignTry = now + 30.0;
      g.videoAsked = s->gameObject();
      g.holdUntil = now + 4.0;
      return true;
    }
    return press(TransformExt::FindButton(s->transform(), "Bg/top/btn_back"), 0.5f);
  }
  g.videoAsked.Reset();

  if (FloatBoxController* f = g.floatBox.Get(&w, [&w] { return w.FindObjectOfType<FloatBoxController>(); });
      f && f->BoxShown())
    if (press(f->floatBox.Get(), 0.5f)) return true;

  if (engine::Button* b = MenuButton("btn_online", "text_time")) {
    engine::UIText* t = TransformExt::FindText(b->transform(), "text_time");
    if (t && t->text == LanguageManager::TextOr("string_claim", "Klaim") && press(b, 0.5f)) return true;
  }
  if (watchAds && GCache::CanSign() && now >= g.nextSignTry)
    if (press(MenuButton("btn_sign", "redpoint"), 0.5f)) return true;
  return false;
}

nlohmann::json RewardsPlay::Report() {
  nlohmann::json j;
  j["check_ins"] = g.checkIns;
  j["online_boxes"] = g.onlineBoxes;
  j["float_boxes_paid"] = g.floatPaid;
  j["fragments"] = GCache::FragmentCount();
  return j;
}

}  // namespace autoplay

#include "app/autoplay/BonusPlay.h"

#include "app/autoplay/Autoplay.h"
#include "app/autoplay/TreeMemo.h"

#include <cmath>
#include <string>

#include "bonus/SpLevelController.h"
#include "bonus/SpLevelEndLayer.h"
#include "bonus/WheelController.h"
#include "bonus/WheelGameEndLayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "ui/DialogLayerManager.h"
#include "engine/input/Input.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Screen.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/GamePlayManager.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/LanguageManager.h"

namespace autoplay {

namespace {

struct Counts {
  int spLevelsPlayed = 0;
  int spChestsBroken = 0;
  int wheelsSpun = 0;
  int wheelsMultiplied = 0;
  int spinBoxesClaimed = 0;
};

// static: the built-in player's bonus steps; cleared by BonusPlay::Reset at Install
Counts g_counts;
double g_nextAct = 0;
bool g_wasOpen = false;
bool g_wasBroken = false;
engine::Ref<WheelController> g_spunWheel;
engine::Ref<WheelGameEndLayer> g_result;
bool g_resultVideoTried = false;
bool g_resultMultiplied = false;
double g_resultSince = 0;
engine::Ref<SpLevelEndLayer> g_end;
bool g_endVideoTried = false;
double g_endSince = 0;
TreeMemo<SpLevelEndLayer> g_findEnd;    // the open end dialog, searched again when the tree changes
TreeMemo<WheelGameEndLayer> g_findResult;

bool Reachable(engine::GameObject* go) { return ButtonReachable(go ? go->GetComponent<engine::Button>() : nullptr); }

// On false nothing was tapped and g_nextAct is unchanged, so the caller may try another button in
// the same call.
bool Press(engine::GameObject* go, double now, double cooldown) {
  if (!Reachable(go)) return false;
  engine::Input::InjectTapCanvas(CentreOf(go->transform()));
  g_nextAct = now + cooldown;
  return true;
}

engine::GameObject* Child(engine::Component* c, const char* path) {
  engine::Transform* t = c ? c->transform()->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}

template <class T>
T* FindOpen(TreeMemo<T>& memo) {
  // Dialogs are made under the dialog manager: look there first, the whole tree only when there is no
  // manager; either search again only after the tree changed.
  if (DialogLayerManager* m = DialogLayerManager::intance.Get())
    return memo.Get(m, [m] { return m->gameObject()->template GetComponentInChildren<T>(); });
  engine::World& w = engine::World::Get();
  return memo.Get(&w, [&w]() -> T* {
    for (engine::Transform* root : {w.PersistentRoot(), w.SceneRoot()})
      if (T* t = root->gameObject()->template GetComponentInChildren<T>()) return t;
    return nullptr;
  });
}

// The special level's end dialog: retry by video once when videos are watched, else take.
bool HandleEnd(SpLevelEndLayer* end, double now, bool watchAds) {
  // A different dialog object restarts the clock and allows one video try again. The waits below
  // count from this first sighting, not from a tap.
  if (g_end.Get() != end) {
    g_end = end;
    g_endVideoTried = false;
    g_endSince = now;
  }
  if (now - g_endSince < 0.8) return true;  // read the dialog
  engine::GameObject* panel = end->tryAgainPanel.Get();
  if (watchAds && !g_endVideoTried && panel && panel->activeInHierarchy()) {
    // The try is used up only when the tap was made. While the button can't be reached, the call
    // still returns true and the offer is not given up.
    if (Press(Child(end, "Bg/tryAgainPanel/btnVideo"), now, 1.0)) g_endVideoTried = true;
    return true;
  }
  // For a dialog first seen at 10.0 with the video tapped at 10.8, the other buttons are held back
  // until 15.0; if it is still open then, the bot leaves without the video.
  if (g_endVideoTried && now - g_endSince < 5.0) return true;  // the video is on its way
  if (!Press(Child(end, "Bg/tryAgainPanel/btnGiveUp"), now, 0.6)) Press(Child(end, "Bg/btnConfirm"), now, 0.6);
  return true;
}

// The wheel result: multiply by video once when videos are watched, then take.
bool HandleResult(WheelGameEndLayer* r, double now, bool watchAds) {
  if (g_result.Get() != r) {
    g_result = r;
    g_resultVideoTried = false;
    g_resultMultiplied = false;
    g_resultSince = now;
  }
  // Checked ahead of the waits below, and the second flag keeps one result from being counted
  // again on each frame.
  if (r->isMuled && !g_resultMultiplied) {
    g_resultMultiplied = true;
    ++g_counts.wheelsMultiplied;
  }
  if (now - g_resultSince < 0.8) return true;
  // Tried ahead of the video and the plain take, so once this button can be reached neither of
  // those is tapped.
  if (Press(r->btnMultiGetReward.Get(), now, 0.6)) return true;
  if (r->isMuled) return true;  // the strip is scrolling
  if (watchAds && !g_resultVideoTried) {
    if (Press(r->btnVideo.Get(), now, 1.0)) g_resultVideoTried = true;
    return true;
  }
  if (g_resultVideoTried && now - g_resultSince < 5.0) return true;
  Press(r->btnWithoutMulti.Get(), now, 0.6);
  return true;
}

bool HandleWheel(WheelController* w, double now) {
  if (w->wheelIng) {
    if (g_spunWheel.Get() != w) {
      g_spunWheel = w;
      ++g_counts.wheelsSpun;
    }
    return true;
  }
  const bool claimable = w->text_left && w->text_left->text == LanguageManager::TextOr("string_wheel_claim", "Klaim");
  if (claimable && Press(w->box ? w->box->gameObject() : nullptr, now, 0.8)) {
    ++g_counts.spinBoxesClaimed;
    return true;
  }
  // Covered (the box's reward dialog is open): the rest of the bot answers that dialog.
  return Press(w->btnSpin ? w->btnSpin->gameObject() : nullptr, now, 0.5);
}

bool HandleSpLevel(SpLevelController* sp, double now) {
  // Counts the rise only: a break that stays pending over several calls is one chest.
  if (sp->BreakPending() && !g_wasBroken) ++g_counts.spChestsBroken;
  g_wasBroken = sp->BreakPending();
  // Nothing to tap before the start, but true keeps the rest of the bot off this screen.
  if (!sp->isStart) return true;
  // A quick, steady thumb: a tap every seventh frame (about 8.5 a second) below the chest.
  engine::Input::InjectTapCanvas({0, -250});
  // At 60 frames a second, six frames last 0.100 s, just short of 0.105, so the seventh, at 0.117
  // s, taps again.
  g_nextAct = now + 0.105;
  return true;
}

bool TryDoor(GamePlayManager* gm, double now) {
  if (!gm->spLevelDoor || gm->isPauseThrow || GameManager::isGameOver) return false;
  // Plain reads, cheapest first (a door that cannot be pressed, then the progress, then today's count,
  // which works out the day): the answer is the same in any order.
  auto* door = gm->spLevelDoor->GetComponent<engine::Button>();
  if (!door || !door->isActiveAndEnabled() || !door->IsInteractable()) return false;
  if (GameManager::PlayerSpLevelPro() < GameManager::GetSpLevelMaxProcess()) return false;
  if (PlayerInfo::GetCurrentDaySpLevelTimes() >= G_Configs::SplevelMaxTimeOneDay) return false;
  return Press(gm->spLevelDoor.Get(), now, 1.0);
}

}  // namespace

bool BonusPlay::Step(double now, bool watchAds) {
  SpLevelController* sp = SpLevelController::instance.Get();
  const bool open = sp && sp->IsOpen();
  if (open && !g_wasOpen) ++g_counts.spLevelsPlayed;
  g_wasOpen = open;
  if (now < g_nextAct) return open || (GamePlayManager::instance && GamePlayManager::instance->wheelLayer);

  if (SpLevelEndLayer* end = FindOpen(g_findEnd); end && !end->IsClosing()) return HandleEnd(end, now, watchAds);
  if (WheelGameEndLayer* r = FindOpen(g_findResult); r && !r->IsClosing()) return HandleResult(r, now, watchAds);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (gm && gm->wheelLayer)
    if (auto* w = gm->wheelLayer->GetComponent<WheelController>()) return HandleWheel(w, now);
  if (open) return HandleSpLevel(sp, now);
  if (gm && TryDoor(gm, now)) return true;
  return false;
}

nlohmann::json BonusPlay::Report() {
  nlohmann::json j;
  j["sp_levels_played"] = g_counts.spLevelsPlayed;
  j["sp_chests_broken"] = g_counts.spChestsBroken;
  j["wheels_spun"] = g_counts.wheelsSpun;
  j["wheels_multiplied"] = g_counts.wheelsMultiplied;
  j["spin_boxes_claimed"] = g_counts.spinBoxesClaimed;
  return j;
}

void BonusPlay::Reset() {
  g_counts = Counts{};
  g_nextAct = 0;
  g_wasOpen = false;
  g_wasBroken = false;
  g_spunWheel.Reset();
  g_result.Reset();
  g_end.Reset();
  g_findEnd.Reset();
  g_findResult.Reset();
}

}  // namespace autoplay

// GamePlayManager: special-level progress credited by sticking knives and stars, the door's pop-ups, its
// redraw and its click. The special level itself is the bonus folder's, reached through GameHooks::spLevel.
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "gameplay/GamePlayManager.h"
#include "native/Platform.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "foundation/GameTools.h"
#include "foundation/Timer.h"

namespace {

// Gives null for an unbound door as well as for a missing part, so callers pass the door in
// unchecked and test only the result.
engine::GameObject* DoorPart(engine::GameObject* door, const char* name) {
  engine::Transform* t = door ? door->transform()->Find(name) : nullptr;
  return t ? t->gameObject() : nullptr;
}

void Show(engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

engine::Animator* DoorAnimator(engine::GameObject* door) {
  engine::GameObject* box = DoorPart(door, "aniBox");
  return box ? box->GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

// The money bands are tested from the top down, so each needs only its lower bound: 60 fails the
// test for 90, meets the one for 50 and draws with 25 of 100, while 20 draws with 50 of 100. Level
// 1 skips the draw. A negative amount falls through every band to false.
bool GamePlayManager::KnifeHitDoubule() {
  if (GameManager::Level() == 1) return true;
  const float m = GameManager::Money();
  if (m >= 90) return false;
  if (m >= 50) return GameTools::GetRandomResult(25, 100);
  if (m >= 0) return GameTools::GetRandomResult(50, 100);
  return false;
}

bool GamePlayManager::OnKnifeHit() {
  // With the bar full or the day's entries used up, the hit earns nothing and counts as single,
  // even on level 1 where hits otherwise double.
  if (GameManager::PlayerSpLevelPro() >= GameManager::GetSpLevelMaxProcess() ||
      PlayerInfo::GetCurrentDaySpLevelTimes() >= G_Configs::SplevelMaxTimeOneDay)
    return false;
  // Drawn once and kept: the progress, the pop-up and the returned value must agree, and a second
  // call could draw differently.
  const bool d = KnifeHitDoubule();
  // May end one above the maximum on a double hit; the door opens at the maximum either way.
  GameManager::SetPlayerSpLevelPro(GameManager::PlayerSpLevelPro() + (d ? 2 : 1));
  SpLevelDoorAni(d ? 2 : 1);
  return d;
}

// The star flies for one second and its points follow one by one, so the total is reached only
// after the landing. At 10 points per star the last one comes 0.5 s after it.
void GamePlayManager::OnHitStar(engine::GameObject* obj) {
  if (!obj) return;
  engine::Transform* t = obj->transform();
  t->localRotation = 0;
  t->localScale = t->localScale * 0.9f;
  // The flight can outlast the scene; the reference then reads null and the points are dropped.
  engine::Ref<GamePlayManager> self(this);
  auto credit = [self] {
    if (!self) return;
    // Each timer reads the progress when it fires, so points from knives that stick in between are
    // kept. Counting from 1 puts the first point 0.05 s after the call.
    for (int k = 1; k <= G_Configs::SplevelPerStarValue; ++k)
      Timer::Schedule(self.Get(), 0.05f * static_cast<float>(k),
                      [] { GameManager::SetPlayerSpLevelPro(GameManager::PlayerSpLevelPro() + 1); });
  };
  engine::Ref<engine::GameObject> star(obj);
  // With no door to fly to, the star goes at once but its points are still credited.
  if (!spLevelDoor) {
    engine::Destroy(obj);
    credit();
    return;
  }
  engine::DOMove(t, spLevelDoor->transform()->position(), 1.0f)
      .SetEase(engine::Ease::InOutQuart)
      .OnComplete([star, credit] {
        if (star) engine::Destroy(star.Get());
        credit();
      });
}

void GamePlayManager::SpawnAddText(int t) {
  engine::GameObject* door = spLevelDoor.Get();
  const std::string& tpl = t == 1 ? oneAniTemplate : doubleAniTemplate;
  if (!door || tpl.empty()) return;
  engine::GameObject* pop = engine::Instantiate(tpl, door->transform());
  if (!pop) return;
  if (auto* anim = pop->GetComponent<engine::Animator>()) anim->SetBool("addone", t == 1);
  pop->SetActive(true);
  engine::Transform* pt = pop->transform();
  pt->localScale = {1, 1};
  // Both kinds of pop-up take the place of doubleAni; without it the copy stays where it was
  // created.
  if (doubleAni) pt->localPosition = doubleAni->transform()->localPosition;
  engine::Destroy(pop, 1.0f);
}

void GamePlayManager::SpLevelDoorAni(int t) {
  SpawnAddText(t);
  if (t == 2)
    if (engine::Animator* anim = DoorAnimator(spLevelDoor.Get())) anim->Play("+2");
  // The door redraws when the chest's "+1"/"+2" animation ends (DoorAnimationEnded).
}

// Other states are ignored, among them "idle" and "compelet", which the redraw itself starts.
void GamePlayManager::DoorAnimationEnded(const std::string& state) {
  if (state == "+1" || state == "+2") UpdateSplevelDoor();
}

void GamePlayManager::UpdateSplevelDoor() {
  engine::GameObject* door = spLevelDoor.Get();
  if (!door) return;
  const int p = GameManager::PlayerSpLevelPro();
  const int M = GameManager::GetSpLevelMaxProcess();
  const int c = PlayerInfo::GetCurrentDaySpLevelTimes();
  engine::GameObject* text = DoorPart(door, "SpLevel_Process");
  engine::GameObject* noChance = DoorPart(door, "NoChance");
  engine::GameObject* box = DoorPart(door, "aniBox");
  engine::GameObject* guide = DoorPart(door, "Guide");
  engine::Animator* anim = DoorAnimator(door);
  auto play = [anim](const char* state) {
    // A state already showing keeps running; the "+2" feedback is let finish.
    if (anim && anim->currentState() != state && !(anim->currentState() == "+2" && anim->IsPlaying())) anim->Play(state);
  };
  // Tested before the full bar: once the day's entries are spent, a full door shows NoChance too.
  if (c >= G_Configs::SplevelMaxTimeOneDay) {
    Show(noChance, true);
    Show(text, false);
    Show(box, false);
    return;
  }
  Show(noChance, false);
  Show(text, true);
  Show(box, true);
  // At or above, because a double hit can step over the maximum: with a maximum of 50, a double at
  // 49 gives 51.
  if (p >= M) {
    // The hint stays until the first entry stores the SplevelGuide flag; the click handler looks
    // at this object to choose the guided run.
    Show(guide, !LocalDataTool::GetBool("SplevelGuide"));
    play("compelet");
    Show(text, false);
    Platform::SendEvent("crazychest_ok");
    return;
  }
  Show(guide, false);
  play("idle");
  if (text)
    if (auto* label = text->GetComponent<engine::UIText>())
      label->text = std::to_string(p) + " / " + std::to_string(M);
}

void GamePlayManager::OnClickSplevelDoor() {
  if (isPauseThrow || spDoorLock) return;
  // After a boss the level reward dialog and the wheel own the screen; a special level opened then
  // would run unseen beneath them.
  if (bossEnd || wheelLayer) return;
  const bool noEntriesLeft = PlayerInfo::GetCurrentDaySpLevelTimes() >= G_Configs::SplevelMaxTimeOneDay;
  if (noEntriesLeft || GameManager::PlayerSpLevelPro() < GameManager::GetSpLevelMaxProcess()) {
    if (GameHooks::spLevel->OpenDoorTip) GameHooks::spLevel->OpenDoorTip(noEntriesLeft);
    return;
  }
  if (!GameHooks::spLevel->StartSpLevel) {
    engine::Log::Warn("GamePlayManager: the door is full but this scene has no special level");
    return;
  }
  Platform::SendEvent("crazychest_click");
  PlayerInfo::AddDaySpLevelTimes();
  engine::GameObject* guide = DoorPart(spLevelDoor.Get(), "Guide");
  if (guide && guide->activeSelf() && !LocalDataTool::GetBool("SplevelGuide")) {
    LocalDataTool::SetBool("SplevelGuide", true);
    GameHooks::spLevel->StartSpLevel(ItemType::Money, false);
  } else {
    GameHooks::spLevel->StartSpLevel(GameManager::GetSpLevelType(), false);
  }
}

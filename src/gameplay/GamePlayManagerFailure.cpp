// GamePlayManager: hearts, failure, the continue offer and its countdown, the energy check.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Animator.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/Knife.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/PlayScreenServices.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "state/G_Configs.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"
#include "ui/SoundManager.h"
#include "foundation/Timer.h"

namespace {

// The whole number of a heart's name ("1", "2", ...); false for anything else.
bool HeartNumber(const std::string& name, int& out) {
  if (name.empty() || name.size() > 6) return false;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  out = n;
  return true;
}

void SetLook(engine::GameObject* go, const std::string& sprite) {
  if (auto* img = go->GetComponent<engine::UIImage>()) img->SetSprite(sprite);
  else if (auto* sr = go->GetComponent<engine::SpriteRenderer>()) sr->SetSprite(sprite);
}

}  // namespace

void GamePlayManager::UpdateLife() {
  if (engine::GameObject* center = lifeCenter.Get()) {
    const int life = GameManager::CurrentLife();
    for (engine::Transform* child : center->transform()->children()) {
      engine::GameObject* heart = child->gameObject();
      int n = 0;
      if (!HeartNumber(heart->name(), n)) {
        engine::Log::Error("GamePlayManager: heart icon '" + heart->name() + "' is not named by its number");
        continue;
      }
      SetLook(heart, n <= life ? lifeRed : lifeGreen);
    }
  }
  playscreen::RedrawEnergy();
}

void GamePlayManager::LoseHeartAni() {
  engine::GameObject* heart = loseHeart.Get();
  if (!heart || heart->activeSelf()) return;
  heart->SetActive(true);
  if (auto* anim = heart->GetComponent<engine::Animator>()) anim->Play("heart_lose");
  engine::Ref<engine::GameObject> ref(heart);
  Timer::Schedule(this, 0.5f, [ref] {
    if (ref) ref->SetActive(false);
  });
}

void GamePlayManager::GameOver() {
  GameManager::isGameOver = true;
  if (!HavePower2Continue()) return;  // the out-of-videos dialog is open and leads home
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(levelFaildAudio, 0.1f);
  StopAdPopup();
  currentShowingAdsPopup = StartCoroutine(showAdPopup());
}

bool GamePlayManager::HavePower2Continue() {
  if (GameManager::PlayerPower() > 0) return true;
  if (PlayerInfo::GetCurrentDayVideoTimes() < G_Configs::PlayerPowerVideoTimes) return true;
  DialogLayerManager* dlm = DialogLayerManager::intance.Get();
  engine::GameObject* dlg = dlm ? dlm->CreateLayerByName("OutOfTimesLayer") : nullptr;
  engine::Ref<GamePlayManager> self(this);
  if (!playscreen::SetOutOfTimesOk(dlg, [self] { if (self) self->GoHome(); })) {
    // Without the dialog the player would be stuck on a dead stage: go home as its OK would.
    engine::Log::Error("GamePlayManager: no \"OutOfTimesLayer\" dialog; going home");
    GoHome();
  }
  return false;
}

engine::Routine GamePlayManager::showAdPopup() {
  co_await engine::Seconds(0.5);
  playscreen::PowerPanel(false);
  if (adsShowView) adsShowView->SetActive(true);
  TrackerManager::ShowFailPage();
  if (SoundManager* s = SoundManager::instance.Get()) s->PlayTimerSound();
  if (timeText) timeText->gameObject()->SetActive(true);
  if (timeImage) {
    timeImage->gameObject()->SetActive(true);
    if (engine::Transform* p = timeImage->transform()->parent()) p->gameObject()->SetActive(true);
  }
  // The ring empties in 100 steps of 0.1 s; the digits show ceil(10 f - 1): 9, 8, ... 0, a second each.
  // Counted in hundredths so that the hundredth step ends it exactly.
  for (int left = 100;;) {
    if (timeImage) timeImage->fillAmount = static_cast<float>(left) / 100.0f;
    if (timeText) timeText->text = std::to_string((left - 1) / 10);
    co_await engine::Seconds(0.1);
    left -= 1;
    // A tap on the continue button that began before the end is let finish: it asks for the video.
    if (left <= 0) co_await engine::Until([this] { return !ContinuePressed(); });
    // The continue video is open: the offer waits for its outcome instead of reloading under it.
    if (adShowing) {
      co_await engine::Until([this] { return !adShowing || !RespawnVideoOpen(); });
      // Closed early: the offer is back with the time that was left, a last second of it at least.
      if (adShowing) left = std::max(left, 10);
      adShowing = false;
    }
    if (left <= 0) {
      currentShowingAdsPopup = 0;
      RestartGame(false);
      co_return;
    }
  }
}

void GamePlayManager::StopAdPopup() {
  if (currentShowingAdsPopup != 0) StopCoroutine(currentShowingAdsPopup);
  currentShowingAdsPopup = 0;
}

void GamePlayManager::ShowAds() {
  if (adShowing) return;
  TrackerManager::ClickTryAgin();
  adShowing = true;
  // The reward may come after this scene is gone (a reload, home): then it is dropped.
  engine::Ref<GamePlayManager> self(this);
  const bool started = ADManager::PlayRewardVideo(ADType::Respawn, [self] {
    if (!self) return;
    self->adShowing = false;
    self->OnRewardAdClosed();
  });
  if (!started) adShowing = false;
}

void GamePlayManager::OnRewardAdClosed() {
  adShowing = false;
  Platform::SendEvent("respawn_ad_watch");
  StopAdPopup();
  if (adsShowView) adsShowView->SetActive(false);
  // The countdown's tick is a looping sound: it ends with the offer, or it would tick on through play.
  if (SoundManager* s = SoundManager::instance.Get()) s->StopTimerSound();
  GameManager::SetCurrentLife(GameManager::CurrentLife() + 1);
  // The knife that failed is given back: one more knife is loaded and must stick.
  GameManager::isGameOver = false;
  ReturnKnife();
  // A knife thrown before the failure and still on the launch point is spent, or nothing could be loaded.
  if (engine::Transform* point = KnifeSpawnPoint.Get()) {
    std::vector<Knife*> thrown;
    for (engine::Transform* child : point->children())
      if (Knife* k = child->gameObject()->GetComponent<Knife>(); k && k->isFire) thrown.push_back(k);
    for (Knife* k : thrown) k->FallAway();
  }
  if (KnifeSpawnPoint && KnifeSpawnPoint->childCount() == 0) StartCoroutine(GenerateKnife());
  playscreen::PowerPanel(true);
}

void GamePlayManager::ContinueByGuide() { StartCoroutine(OnBossFightStart()); }

void GamePlayManager::TryShowInterVideo() {
  engine::Log::Info("GamePlayManager: level times " + std::to_string(GameManager::LevelTimes()) + ", threshold " +
                    std::to_string(GameManager::interstitialFc));
  if (GameManager::LevelTimes() >= GameManager::interstitialFc) {
    GameManager::SetLevelTimes(0);
    GameManager::ResetInterFrequency();
  }
}

bool GamePlayManager::ContinuePressed() const {
  engine::GameObject* p = engine::EventSystem::pressed();
  engine::Button* b = btnContinue.Get();
  if (!p || !b) return false;
  for (engine::Transform* t = p->transform(); t; t = t->parent())
    if (t == b->transform()) return true;
  return false;
}

bool GamePlayManager::RespawnVideoOpen() {
  // A rewarded video (ours: the continue view covers every other control) is open until its source
  // reports its end; an interstitial serving the request is open until its close action has run.
  if (ADManager::RewardPending() != ADManager::Pending::None) return true;
  return ADManager::request->adType == ADType::RespawnInter && static_cast<bool>(ADManager::request->OnInterVideoClose);
}

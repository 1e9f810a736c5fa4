#include "ads/ADManager.h"

#include "ads/MaxAdsController.h"
#include "backend/ABTestManager.h"
#include "backend/AdminService.h"
#include "engine/core/Log.h"
#include "native/OVUtils.h"
#include "state/GCache.h"
#include "state/GameConst.h"
#include "ui/LanguageManager.h"
#include "ui/Toast.h"

namespace {

std::string Decimal(ADType t) { return std::to_string(static_cast<int32_t>(t)); }

MaxAdsController* Max() { return MaxAdsController::Instance(); }
// The controller can be null, which counts as not ready.
bool MaxRewardReady() {
  MaxAdsController* m = Max();
  return m && m->IsRewardReady();
}

void NotReadyToast() { Toast::ShowMessage(LanguageManager::TextOr(ADManager::kNotReadyKey, ADManager::kNotReadyText), 1.2f); }
void ClosedEarlyToast() {
  Toast::ShowMessage(LanguageManager::TextOr(ADManager::kClosedEarlyKey, ADManager::kClosedEarlyText), 1.6f);
}

}  // namespace

// ---- readiness ----

bool ADManager::RewardVideoReady() { return OVUtils::IsOvaroRewardVideoReady() || MaxRewardReady(); }

bool ADManager::InterVideoReady() {
  if (OVUtils::IsOvaroInterVideoReady()) return true;
  MaxAdsController* m = Max();
  return m && m->IsInterVideoReady();
}

// ---- requests ----

bool ADManager::PlayRewardVideo(ADType type, std::function<void()> action) {
  St().request.adType = type;

  // Interstitial substitution: an interstitial that pays more than the video serves the request. Its
  // close pays the reward; it does not count as a watched video.
  MaxAdsController* max = Max();
  if (ABTestManager::GetAB(ABType::InterAd) == "B" && InterVideoReady() && RewardVideoReady() && max &&
      max->IsInterEcpmHigh()) {
    St().request.OnInterVideoClose = std::move(action);
    St().request.adType = static_cast<ADType>(static_cast<int32_t>(type) + 1000);
    max->ShowInters(Decimal(St().request.adType));
    return true;
  }

  // Development shortcut of debug builds: pay at once.
  if (GameConst::NoAd && GameConst::IsDebug) {
    if (action) action();
    GCache::AddDailyAds(1);
    return true;
  }

  // A second request while this placement's video is open is refused once; the refusal clears the guard.
  auto lock = St().mADlock.find(St().request.adType);
  if (lock != St().mADlock.end() && lock->second) {
    St().mADlock.erase(lock);
    return false;
  }

  if (!RewardVideoReady()) {
    NotReadyToast();
    return false;
  }

  St().request.OnRewardVideoClose = std::move(action);
  St().mADlock[type] = true;
  St().request.isComplete = false;
  if (!PlayHigherEcpmRewardVideo()) {
    // Nothing started: no guard may stay behind to refuse the player's next tap.
    St().request.OnRewardVideoClose = nullptr;
    St().mADlock.erase(type);
    NotReadyToast();
    return false;
  }
  return true;
}

bool ADManager::PlayHigherEcpmRewardVideo() {
  const bool nativeReady = OVUtils::IsOvaroRewardVideoReady();
  const bool maxReady = MaxRewardReady();
  bool playNative = false;
  if (nativeReady && maxReady && St().isRace) {
    playNative = OVUtils::IsLeastOneRewardVideoReady(false, "");
  } else if (maxReady) {
    playNative = false;
  } else if (nativeReady) {
    playNative = true;
  } else {
    engine::Log::Info("ads: no rewarded video ready any more for " + ADTypeName(St().request.adType));
    return false;
  }
  if (playNative) {
    St().request.pending = Pending::Native;
    OVUtils::PlayOvaroAds(ADTypeName(St().request.adType));
  } else {
    St().request.pending = Pending::Mediation;
    Max()->ShowReward(Decimal(St().request.adType));
  }
  return true;
}

void ADManager::PlayInterAD(ADType type, std::function<void()> action) {
  St().request.adType = type;
  St().request.OnInterVideoClose = std::move(action);
  if (MaxAdsController* m = Max()) m->ShowInters(Decimal(type));
}

// ---- close handlers ----

void ADManager::OnAndroidRewardVideoComplete(const std::string&, const std::string&, int) {
  if (St().request.pending != Pending::Native) {
    engine::Log::Info("ads: native reward with no native video open; ignored");
    return;
  }
  St().request.isComplete = true;
}

void ADManager::OnAndroidRewardVideoClose(const std::string&, const std::string&, int) {
  if (St().request.pending != Pending::Native) {
    engine::Log::Info("ads: native video close with no native video open; ignored");
    return;
  }
  St().request.network_id = "ovaro";
  St().request.ad_source = "ovaro_network";
  St().request.reven = "0";
  OnRewardVideoClosed(St().request.isComplete, true);
}

void ADManager::OnMaxAdPaid(const AdOutcome& outcome) {
  St().request.network_id = outcome.network_id;
  St().request.ad_source = outcome.ad_source;
  St().request.reven = outcome.reven;
}

void ADManager::OnMaxRewardVideoClose(bool complete, bool shown) {
  if (St().request.pending != Pending::Mediation) {
    engine::Log::Info("ads: mediation video close with no mediation video open; ignored");
    return;
  }
  OnRewardVideoClosed(complete, false, shown);
}

void ADManager::OnMaxInterVideoClose() {
  // Taken before running: one interstitial close runs its action once.
  std::function<void()> action = std::move(St().request.OnInterVideoClose);
  St().request.OnInterVideoClose = nullptr;
  if (action) action();
}

void ADManager::OnRewardVideoClosed(bool flag, bool reportAd, bool shown) {
  if (St().request.pending == Pending::None) {
    engine::Log::Info("ads: rewarded video end with no video open; ignored");
    return;
  }
  St().request.pending = Pending::None;
  St().mADlock.erase(St().request.adType);
  // The video is over: its reward and completion are taken now, so a repeated close pays nothing.
  std::function<void()> reward = std::move(St().request.OnRewardVideoClose);
  St().request.OnRewardVideoClose = nullptr;
  St().request.isComplete = false;
  if (!flag) {
    if (shown) ClosedEarlyToast();
    else NotReadyToast();
    return;
  }
  GCache::AddDailyAds(1);
  if (reward) reward();
  if (St().request.reven.empty()) St().request.reven = "0";
  if (reportAd) AdminService::ReportAdWorth(St().request.ad_source, St().request.network_id, St().request.reven, Decimal(St().request.adType));
}

// ---- start-up and tests ----

void ADManager::SubscribeNativeEvents() {
  if (St().nativeSubscriptions[0]) return;
  St().nativeSubscriptions[0] = OVUtils::OnGetFreeRewardVideoClose->Add(&ADManager::OnAndroidRewardVideoClose);
  St().nativeSubscriptions[1] = OVUtils::OnGetFreeRewardVideoCallback->Add(&ADManager::OnAndroidRewardVideoComplete);
}

void ADManager::ResetForTests() {
  if (St().nativeSubscriptions[0]) {
    OVUtils::OnGetFreeRewardVideoClose->Remove(St().nativeSubscriptions[0]);
    OVUtils::OnGetFreeRewardVideoCallback->Remove(St().nativeSubscriptions[1]);
  }
  GameContext::Current().Reset<ADManagerState>();
}

// MaxAdsController: drives the ad-mediation SDK (platform/MediationSdk.h) for ADManager.
//
// Keeps one rewarded video and (in the "B" group of the InterAd slot) one interstitial loaded, retries
// failed loads after 2, 4, 8 ... 64 s, shows an ad with a placement string, remembers what each loaded
// ad is worth (IsInterEcpmHigh) and, when an ad closes with its reward, reports what the impression was
// worth (AdOutcome) to ADManager, its revenue to attribution, then the close itself to ADManager.
// It never writes ADManager's fields.
// A persistent singleton; main thread only (the SDK delivers its events there).
#pragma once
#include <optional>
#include <string>

#include "ads/ADManager.h"
#include "ads/AdsType.h"
#include "platform/MediationSdk.h"
#include "foundation/BaseSingleton.h"

class MaxAdsController : public BaseSingleton<MaxAdsController> {
 public:
  std::string reward_unit_id;
  std::string inters_unit_id;
  bool IsMaxInitSuccess = false;
  int RewardRetryAttempt = 0;
  int IntersRetryAttempt = 0;
  bool IsRewarded = false;
  std::optional<MediationAdInfo> rewardInfo;
  std::optional<MediationAdInfo> interInfo;

  // Start-up, once, with the two ad unit ids: registers the handlers and starts the SDK. Nothing once
  // initialised (or when no SDK is installed: one log line).
  void InitMaxAds(const std::string& reward, const std::string& inters);
  // Loads the rewarded unit, and the interstitial in the InterAd "B" group.
  void LoadAds();
  void LoadRewardAd();
  void LoadIntersAd();
  // ADManager: false before initialisation, else the SDK's readiness of the rewarded unit.
  bool IsRewardReady();
  // ADManager: the SDK's readiness of the interstitial unit.
  bool IsInterVideoReady();
  // ADManager: shows the rewarded unit with placement adPos + "_" + network (nothing when not ready).
  void ShowReward(const std::string& adPos);
  // ADManager: shows the interstitial; false when not initialised or not ready.
  bool ShowInters(const std::string& adPos);
  // ADManager: both ads' infos known and the interstitial's revenue strictly greater.
  bool IsInterEcpmHigh() const;
  // A number's text ("0.02", "1.5E-05") as plain decimal text with no exponent ("0.000015"); text that
  // is not a number gives "0" with a log line.
  static std::string ChangeDataToD(const std::string& strData);
  // A revenue in the runtime's default text for a double: up to 15 significant digits, exponent form
  // for very small or very large values ("1.5E-05").
  static std::string DoubleText(double v);
  // What a closed ad was worth: its unit id, network name and revenue as plain decimal text.
  static AdOutcome OutcomeOf(const MediationAdInfo& info);

  // ---- SDK event handlers (registered at initialisation; public for the scripted SDK in tests) ----
  void OnSdkInitialized();
  void OnRewardedAdLoadedEvent(const std::string& unit, const MediationAdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const MediationErrorInfo& error);
  void OnRewardedAdDisplayFailedEvent(const std::string& unit, const MediationErrorInfo& error, const MediationAdInfo& info);
  void OnRewardedAdDisplayedEvent(const std::string& unit, const MediationAdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& unit, const MediationAdInfo& info);
  void OnRewardedAdHiddenEvent(const std::string& unit, const MediationAdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit, const std::string& reward, const MediationAdInfo& info);
  void OnInterstitialLoadedEvent(const std::string& unit, const MediationAdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& unit, const MediationErrorInfo& error);
  void OnInterstitialDisplayFailedEvent(const std::string& unit, const MediationErrorInfo& error, const MediationAdInfo& info);
  void OnInterstitialHiddenEvent(const std::string& unit, const MediationAdInfo& info);

  // The delay before the next reload after `attempt` consecutive failures: 2^min(6, attempt) seconds.
  static float RetryDelay(int attempt);

  void OnDestroy() override;

 private:
  void AdsDidClosed(AdsType type, bool reward, const MediationAdInfo& info);
  std::string PlacementFor(const std::string& adPos, const std::optional<MediationAdInfo>& info) const;
  bool listening_ = false;
};

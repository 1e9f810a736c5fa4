// MediationSdk: the ad-mediation SDK as the mediation controller (ads/MaxAdsController) drives it — one
// rewarded unit and one interstitial unit, addressed by ad unit id, loaded, queried and shown with a
// placement string; its events carry the unit id and the ad's info. The desktop stand-in
// (MediationStandin) shows a full-screen video over the game; tests install a scripted fake.
// Every event is delivered on the main thread. Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>

struct MediationAdInfo {
  std::string AdUnitIdentifier;  // the unit that served the ad
  std::string NetworkName;       // the network that filled it
  double Revenue = 0;            // US dollars for this impression, as the SDK reports it
  std::string Placement;         // the placement it was shown with ("" before showing)
};

struct MediationErrorInfo {
  int Code = 0;
  std::string Message;
};

// The SDK's event handlers; a controller registers them at initialisation. Unset ones are skipped.
struct MediationListener {
  std::function<void()> OnSdkInitialized;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnRewardedAdLoaded;
  std::function<void(const std::string& unit, const MediationErrorInfo&)> OnRewardedAdLoadFailed;
  std::function<void(const std::string& unit, const MediationErrorInfo&, const MediationAdInfo&)> OnRewardedAdDisplayFailed;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnRewardedAdDisplayed;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnRewardedAdClicked;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnRewardedAdHidden;
  std::function<void(const std::string& unit, const std::string& reward, const MediationAdInfo&)> OnRewardedAdReceivedReward;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnInterstitialLoaded;
  std::function<void(const std::string& unit, const MediationErrorInfo&)> OnInterstitialLoadFailed;
  std::function<void(const std::string& unit, const MediationErrorInfo&, const MediationAdInfo&)> OnInterstitialAdDisplayFailed;
  std::function<void(const std::string& unit, const MediationAdInfo&)> OnInterstitialHidden;
};

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;
  virtual void SetListener(MediationListener listener) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void SetVerboseLogging(bool on) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  // Starts initialisation; OnSdkInitialized follows (later).
  virtual void InitializeSdk() = 0;
  virtual void LoadRewardedAd(const std::string& unit) = 0;
  virtual bool IsRewardedAdReady(const std::string& unit) = 0;
  virtual void ShowRewardedAd(const std::string& unit, const std::string& placement) = 0;
  virtual void LoadInterstitial(const std::string& unit) = 0;
  virtual bool IsInterstitialReady(const std::string& unit) = 0;
  virtual void ShowInterstitial(const std::string& unit, const std::string& placement) = 0;

  // Start-up (or a test): the SDK the controller uses; null removes it.
  static void Install(std::shared_ptr<MediationSdk> sdk);
  // The controller: the installed SDK, or null.
  static MediationSdk* Get();
};

// MediationStandin: the desktop ad-mediation SDK.
//
// Behaves as the phone's SDK would for the game: initialisation answers after a short delay; each of
// its two units (rewarded, interstitial) loads after `load_delay_seconds` and fails to fill at
// 1 - `fill_rate`; a filled ad carries a network name (drawn from `networks`) and a revenue per
// impression (`reward_revenue` / `inter_revenue` US dollars, spread by +-`revenue_spread`); showing
// plays a StandinVideo (`reward_seconds` / `inter_seconds` long), fails to display at
// `display_fail_rate`, and reports displayed, reward, hidden (or display failed) like the real SDK.
// A shown ad is used up: the unit is not ready until loaded again. Knobs: settings "standins" ->
// "mediation" -> the names above; `seed` seeds its own generator (the game's random stream is not
// touched). Events arrive on the main thread, on a later frame. Main thread only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/random/Random.h"
#include "platform/MediationSdk.h"

class MediationStandin : public MediationSdk, public std::enable_shared_from_this<MediationStandin> {
 public:
  struct Knobs {
    double init_delay_seconds = 0.5;
    double load_delay_seconds = 2.0;
    double fill_rate = 0.9;
    double display_fail_rate = 0.0;
    double reward_seconds = 15;
    double inter_seconds = 5;
    double auto_close_seconds = 1.5;
    double reward_revenue = 0.012;
    double inter_revenue = 0.008;
    double revenue_spread = 0.25;  // fraction either side
    std::vector<std::string> networks{"AppLovin", "Mintegral", "Pangle", "Vungle", "Unity Ads"};
    uint64_t seed = 1;
  };
  // Knobs from settings (defaults above for what is absent).
  static Knobs KnobsFromSettings();

  explicit MediationStandin(Knobs knobs = KnobsFromSettings());

  void SetListener(MediationListener listener) override { listener_ = std::move(listener); }
  void SetUserId(const std::string&) override {}  // the stand-in fills every user alike
  void SetVerboseLogging(bool on) override { verbose_ = on; }
  void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
  void InitializeSdk() override;
  void LoadRewardedAd(const std::string& unit) override;
  bool IsRewardedAdReady(const std::string& unit) override;
  void ShowRewardedAd(const std::string& unit, const std::string& placement) override;
  void LoadInterstitial(const std::string& unit) override;
  bool IsInterstitialReady(const std::string& unit) override;
  void ShowInterstitial(const std::string& unit, const std::string& placement) override;

 private:
  struct Unit {
    bool loading = false;
    std::optional<MediationAdInfo> loaded;  // filled and not yet shown
    bool showing = false;
  };
  void Load(const std::string& unit, bool rewarded);
  void Show(const std::string& unit, const std::string& placement, bool rewarded);
  MediationAdInfo Fill(const std::string& unit, bool rewarded);

  Knobs knobs_;
  engine::EngineGenerator rng_;
  MediationListener listener_;
  std::map<std::string, Unit> units_;
  std::string sdkKey_;
  bool verbose_ = true;
  bool initializing_ = false;
  bool initialized_ = false;
};

// ScriptedMediationSdk: the mediation SDK fake for tests. It records set-up, loads and shows; readiness
// is what the test sets; events are fired by the test through the registered listener (Fire*).
#pragma once
#include <set>
#include <string>
#include <vector>

#include "platform/MediationSdk.h"

class ScriptedMediationSdk : public MediationSdk {
 public:
  struct Show {
    std::string unit, placement;
    bool rewarded = true;
  };
  MediationListener listener;
  std::string userId, sdkKey;
  bool verbose = true;
  int initCalls = 0;
  std::vector<std::string> rewardLoads, interLoads;  // unit ids, one per load request
  std::vector<Show> shows;
  std::set<std::string> ready;  // units that report ready

  void SetListener(MediationListener l) override { listener = std::move(l); }
  void SetUserId(const std::string& id) override { userId = id; }
  void SetVerboseLogging(bool on) override { verbose = on; }
  void SetSdkKey(const std::string& key) override { sdkKey = key; }
  void InitializeSdk() override { ++initCalls; }
  void LoadRewardedAd(const std::string& unit) override { rewardLoads.push_back(unit); }
  bool IsRewardedAdReady(const std::string& unit) override { return ready.count(unit) > 0; }
  void ShowRewardedAd(const std::string& unit, const std::string& placement) override {
    shows.push_back({unit, placement, true});
  }
  void LoadInterstitial(const std::string& unit) override { interLoads.push_back(unit); }
  bool IsInterstitialReady(const std::string& unit) override { return ready.count(unit) > 0; }
  void ShowInterstitial(const std::string& unit, const std::string& placement) override {
    shows.push_back({unit, placement, false});
  }
};

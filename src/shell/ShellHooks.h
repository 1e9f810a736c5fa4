// ShellHooks: the doors from the shell's screens to features that other folders build (the cash-out
// rules, the online box, the settings screen, the offerwall SDK). Each feature fills its callable when it
// starts; a null callable means the feature is not there, and the shell then shows its entry in the
// neutral state (no cash-out pointer, the online-box button unchanged) and does nothing on a tap.
// Main thread only.
#pragma once
#include <functional>
#include <string>

// What the online-box button draws.
struct OnlineBoxState {
  int leftTime = 0;     // seconds before the current box may be opened
  int currentMax = 0;   // full length of the current countdown, seconds
  bool enable = false;  // fewer than 20 boxes opened today
};

struct ShellHooks {
  // Cash-out rules: some tier can be cashed out now (RedeemConfig::CanRedeem).
  static inline std::function<bool()> CanRedeem;
  // Online box: the controller's countdown and daily state, and the claim of a ready box.
  static inline std::function<OnlineBoxState()> onlineBox;
  static inline std::function<void()> GetOneReward;
  // Settings screen: opens it (SettingUI.intance.showUI()).
  static inline std::function<void()> ShowSetting;
  // Offerwall SDK start with the attribution id (OVUtils::InitAdjoe(afid, offerwall key)).
  static inline std::function<void(const std::string& afid)> InitAdjoe;
  // Online box, once per launch from the loading scene (OnlineBoxController::Setup / Init).
  static inline std::function<void()> OnlineBoxSetup;
  static inline std::function<void()> OnlineBoxInit;

  // Tests and a fresh start: every door empty.
  static void ClearAll() {
    CanRedeem = nullptr;
    onlineBox = nullptr;
    GetOneReward = nullptr;
    ShowSetting = nullptr;
    InitAdjoe = nullptr;
    OnlineBoxSetup = nullptr;
    OnlineBoxInit = nullptr;
  }
};

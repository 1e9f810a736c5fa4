// AdsStartup: the ad services' part of the start-up.
//
// Install (the app, at start-up, before SDKManager::Setup) fills SDKManager's hooks for the two steps
// that belong to this folder: the mediation controller's InitMaxAds (step 7) and the ad manager's native
// video handlers (step 10). Init runs the whole ad and analytics start-up at once, without the rest of
// Setup, for tests and tools: SDKManager::StartAnalytics, the native handlers, then the mediation
// controller with the "max_reward" and "max_inter" ids of the settings. Calling either again changes
// nothing. Main thread only.
#pragma once

class AdsStartup {
 public:
  static void Install();
  static void Init();
};

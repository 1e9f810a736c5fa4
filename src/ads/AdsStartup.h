// AdsStartup: the one start-up call of the ad and analytics services.
//
// The app calls Init once at launch, after the SDKs are installed (Standins::InstallDesktop on the
// desktop) and before anything asks for an ad or reads Platform::AppflyersID. In order: the native
// SDK's callback object (OVApplication), the attribution tool (AppsFlyerTool::Setup: analytics
// receiver and device id), the native SDK as analytics receiver (TrackEvent, TrackRevenue(1, ...)), the
// ad manager's native close handlers, and the mediation controller with the "max_reward" and
// "max_inter" ad unit ids of the settings. Calling it again changes nothing. Main thread only.
#pragma once

class AdsStartup {
 public:
  static void Init();
};

// SDKManager: the one place where the outside services start, in a fixed order, once per launch.
//
// The loading scene calls Setup() from its first frame (a run that opens another scene first gets it
// from the app before that scene loads). Setup's order:
//   1 advertising id (asynchronous; its answer stores `idfa`, reports device and login, writes "User_Idfa")
//   2 attribution and analytics receivers   3 crash reporter (BuglyTool)   4 main-thread context
//   5 login days (PlayerInfo::SetUserLastLoginTime)   6 native cash-out SDK   7 ad mediation
//   8 local notifications   9 first-launch detection   10 native SDK callbacks
// Steps 2 to 10 do not wait for step 1; a failing service never stops the later steps.
//
// Steps 6, 7 and 10's ad handlers belong to folders above this one (cash-out, ads): they are reached
// through `hooks`, which those folders fill at start-up (AdsStartup::Install, the cash-out start-up).
// An empty hook means that service is not there; its step is skipped. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/BaseSingleton.h"
#include "platform/GameContext.h"

// Doors to the services of higher folders; each is filled by its owner before Setup runs.
struct SDKManagerHooks {
  // Step 6: AndroidRedeem::InitOvaroRedeem(key) with the cash-out SDK key (settings "redeemKey").
  std::function<void(const std::string& key)> InitOvaroRedeem;
  // Step 7: MaxAdsController::InitMaxAds(reward, inters) with the two ad unit ids.
  std::function<void(const std::string& reward, const std::string& inters)> InitMaxAds;
  // Step 10: ADManager's native video close and reward handlers on OVUtils' events.
  std::function<void()> SubscribeAdCallbacks;
  // An offerwall reward: opens "AdJoeRewardLayer" and calls its InitReward(count).
  std::function<void(int count)> OpenAdJoeReward;
  // The text of a language-table key (the reminders' texts); the key itself when absent.
  std::function<std::string(const std::string& key)> Text;
};

// The SDK start-up of the running game (a slot of the game context: a new game runs it again).
struct SDKManagerState {
  SDKManagerHooks hooks;
  std::string idfa;
  bool isNewUser = false;
  bool setupDone = false;
  bool callbacksDone = false;
  int nativeEventSink = 0;  // the analytics sinks Setup registered
  int nativeRevenueSink = 0;
};

class SDKManager : public BaseSingleton<SDKManager> {
 public:
  // (the game context's SDKManagerState; the hooks are reached with "->")
  static constexpr GameContextField<SDKManagerState, &SDKManagerState::hooks> hooks{};
  // the advertising id, once the platform delivers it
  static constexpr GameContextField<SDKManagerState, &SDKManagerState::idfa> idfa{};
  // true during the very first launch of the installation
  static constexpr GameContextField<SDKManagerState, &SDKManagerState::isNewUser> isNewUser{};

  std::string notificationID = "vos_push";  // the game's notification channel

  // The start-up sequence above. Once per process: a second call logs nothing and does nothing.
  void Setup();
  // Step 2 on its own: the native SDK's message object, the attribution SDK and the analytics
  // receivers (attribution and the native SDK). AdsStartup::Init reuses it; calling it again changes
  // nothing.
  static void StartAnalytics();
  // Cancels all, shows the native permanent notification, registers the channel, schedules the three
  // daily reminders.
  void InitNotification();
  // Schedules reminder `id` at local `hour`:`minute` daily (fire-time rule: FirstFireTime).
  void SendNotication(int hour, int minute, const std::string& title, const std::string& text, int id);
  // Subscribes the native SDK's video and offerwall events (once per process).
  void InitCallBack();
  // Device and login reports with the attribution device id.
  static void AdminLogin();
  // The native SDK's offerwall reward: `value` is a positive decimal count; anything else is logged and ignored.
  static void OnAdJoeReward(const std::string& value, int tag);
  // Debug panel: one test notification 5 s from now (id 20004).
  void TestPush();

  // The first fire time, Unix ms, of a daily reminder at local `hour`:`minute` scheduled at `nowMillis`
  // with the local zone `offsetSeconds` east of UTC: today when now's hour*100+minute is below the
  // reminder's, else tomorrow; now's seconds and milliseconds are kept.
  static int64_t FirstFireTime(int64_t nowMillis, int32_t offsetSeconds, int hour, int minute);

  // Each test: forget that Setup ran, release its hooks and sinks and empty its state.
  static void ResetProcessState();

  void OnDestroy() override { BaseSingleton<SDKManager>::OnDestroy(); }

 private:
  static SDKManagerState& St() { return GameContext::Current().Get<SDKManagerState>(); }
};

// ADManager: the one door through which every feature asks for an ad.
//
// A feature names a placement and, for a rewarded video, hands over the callback that pays the reward.
// The callback runs at most once, on the main thread, after the video (or its interstitial substitute)
// was watched to its reward; never for a video refused, not shown or closed early. A paid video counts
// toward today's and the lifetime ad counts (GCache). Two sources: the mediation SDK (MaxAdsController,
// preferred) and the native SDK (OVUtils), which reports back through the close handlers below.
// Static; main thread.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "ads/ADType.h"
#include "platform/GameContext.h"

// What a paid mediation impression was worth, as MaxAdsController reports it with the close.
struct AdOutcome {
  std::string network_id;  // the ad unit id
  std::string ad_source;   // the network's name
  std::string reven;       // revenue, plain decimal text
};

// Which source owes the outcome of the rewarded video now open (None when no video is pending).
enum class ADPending { None, Mediation, Native };

// ADManager's request in progress and what its last paid impression was worth: every field the ad flow
// writes, so one assignment (`request = {}`) starts afresh. Written by ADManager only.
struct ADRequest {
  ADType adType = static_cast<ADType>(0);     // placement of the current request
  std::function<void()> OnRewardVideoClose;   // the current rewarded request's reward
  std::function<void()> OnInterVideoClose;    // the current interstitial's close action
  bool isComplete = false;                    // the current native video reached its reward
  std::string network_id = "Default";         // unit or network id of the last paid impression
  std::string ad_source = "Default";          // network name of the last paid impression
  std::string reven = "0";                    // revenue of the last paid impression, decimal text
  ADPending pending = ADPending::None;        // the source of the rewarded video started and not ended
};

// The ad requests of the running game (a slot of the game context).
struct ADManagerState {
  bool isRace = false;
  ADRequest request;
  std::map<ADType, bool> mADlock;
  int nativeSubscriptions[2] = {0, 0};  // the bridge's close handlers once subscribed
};

class ADManager {
 public:
  using Pending = ADPending;

  // Any feature: requests a rewarded video. True when a video (or substitute) started or the reward was
  // granted at once; false when refused (the player sees a toast unless the video is already open).
  static bool PlayRewardVideo(ADType type, std::function<void()> action);
  // Level start and cash-out screen: shows a mediation interstitial; `action` (optional) runs when it closes.
  static void PlayInterAD(ADType type, std::function<void()> action = nullptr);
  // Any feature: whether a rewarded video can be shown now (native SDK, else mediation).
  static bool RewardVideoReady();
  // Any feature: whether an interstitial can be shown now (native SDK, else mediation).
  static bool InterVideoReady();
  // PlayRewardVideo: picks the source for the current request and starts it.
  // False when neither source has a video any more (nothing was started).
  static bool PlayHigherEcpmRewardVideo();

  // ---- close handlers, called by the ad sources ----
  // Native SDK reward earned (subscribed to OVUtils::OnGetFreeRewardVideoCallback at start-up).
  static void OnAndroidRewardVideoComplete(const std::string& value, const std::string& getFreeLockKey, int tag);
  // Native SDK video closed (subscribed to OVUtils::OnGetFreeRewardVideoClose at start-up).
  static void OnAndroidRewardVideoClose(const std::string& value, const std::string& getFreeLockKey, int tag);
  // MaxAdsController, when a rewarded video or an interstitial closed paid, before the close below:
  // what the impression was worth becomes the request's record of it.
  static void OnMaxAdPaid(const AdOutcome& outcome);
  // MaxAdsController, after a rewarded video closed: true with its reward (its outcome already
  // reported), false when it closed early or failed to display.
  static void OnMaxRewardVideoClose(bool complete, bool shown = true);
  // MaxAdsController, after an interstitial closed.
  static void OnMaxInterVideoClose();
  // The common end of a rewarded video: pays and counts when `flag`, reports native impressions. An
  // unpaid end tells the player why: the video was closed before its end (`shown`), or it never came.
  static void OnRewardVideoClosed(bool flag, bool reportAd = true, bool shown = true);

  // Start-up (once): subscribes the native close handlers above to the bridge's events.
  static void SubscribeNativeEvents();
  static Pending RewardPending() { return request->pending; }

  // ---- state ----
  // (the game context's ADManagerState; a class-typed one is reached with "->")
  // both sources ready: the native SDK decides which plays
  static constexpr GameContextField<ADManagerState, &ADManagerState::isRace> isRace{};
  // written by this class only
  static constexpr GameContextField<ADManagerState, &ADManagerState::request> request{};
  // placements whose rewarded video is open
  static constexpr GameContextField<ADManagerState, &ADManagerState::mADlock> mADlock{};

  // The toast of a video that is not ready or failed to show (table key, and its Indonesian text when
  // the table is not loaded).
  static constexpr const char* kNotReadyKey = "string_video_not_ready";
  static constexpr const char* kNotReadyText = "Ups... video pendeknya belum siap";
  // The toast of a rewarded video closed before its end: the reward needs the whole video.
  static constexpr const char* kClosedEarlyKey = "string_video_closed_early";
  static constexpr const char* kClosedEarlyText = "Tonton sampai habis untuk dapat hadiah";

  // Tests: every field back to its initial value.
  static void ResetForTests();

 private:
  static ADManagerState& St() { return GameContext::Current().Get<ADManagerState>(); }
};

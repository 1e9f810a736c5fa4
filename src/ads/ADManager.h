// ADManager: the one door through which every feature asks for an ad.
//
// A feature names a placement and, for a rewarded video, hands over the callback that pays the reward.
// The callback runs at most once, on the main thread, after the video (or its interstitial substitute)
// was watched to its reward; never for a video refused, not shown or closed early. Static; main thread.
#pragma once
#include <functional>

#include "ads/ADType.h"

class ADManager {
 public:
  // Requests a rewarded video. True when a video (or substitute) started or the reward was granted at
  // once; false when refused (the player sees a toast). Callers may ignore the result.
  static bool PlayRewardVideo(ADType type, std::function<void()> action);
  // Shows an interstitial; `action` (optional) runs when it closes.
  static void PlayInterAD(ADType type, std::function<void()> action = nullptr);
  // Whether a rewarded video can be shown now.
  static bool RewardVideoReady();
  // Whether an interstitial can be shown now.
  static bool InterVideoReady();
};

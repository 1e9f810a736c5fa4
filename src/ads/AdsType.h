// AdsType and AdsStatus: the kind of a closed mediation ad and the three outcomes of a video.
// The mediation controller passes Reward or Inters when an ad closes; the close handling carries the
// outcome as a boolean, AdsStatus names it for logs and reports.
#pragma once
#include <cstdint>

enum class AdsType : int32_t {
  Native = 0,
  Reward = 1,
  Inters = 2,
};

enum class AdsStatus : int32_t {
  NONE = 0,
  CLOSED = 1,
  CLOSED_REWARD = 2,
};

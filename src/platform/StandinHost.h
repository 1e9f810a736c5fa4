// StandinHost: a hidden persistent object on which the desktop stand-ins time their answers.
//
// The phone's services answer later, on the main thread; the stand-ins do the same through After():
// the call runs on a later frame (never the calling one), after `realSeconds` of unscaled time, so
// answers keep coming while the game is paused and arrive in simulated time headless. Main thread only.
#pragma once
#include <functional>

class StandinHost {
 public:
  // Stand-ins: runs `fn` on the main thread after `realSeconds` (at least one frame later). Without a
  // running engine the call is dropped with a log line.
  static void After(double realSeconds, std::function<void()> fn);
};

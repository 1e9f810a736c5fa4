// StandinHost: a hidden persistent object on which the desktop stand-ins time their answers.
//
// The phone's services answer later, on the main thread; the stand-ins do the same through After():
// the call runs on a later frame (never the calling one), after `realSeconds` of unscaled time, so
// answers keep coming while the game is paused and arrive in simulated time headless. Main thread only.
//
// On the game clock (seeded, replayed and fast headless runs) a stand-in that has its own thread on a
// phone-like run (the cash-out SDK) does that thread's work here instead, so its answers land on a frame
// the game's state decides, never on whichever frame a thread happened to finish in.
#pragma once
#include <functional>

class StandinHost {
 public:
  // Start-up, before the stand-ins are made: whether their answers run on the game clock (no threads).
  static void SetAnswersOnGameClock(bool on);
  static bool AnswersOnGameClock();
  // Stand-ins: runs `fn` on the main thread after `realSeconds` (at least one frame later). Without a
  // running engine the call is dropped with a log line.
  static void After(double realSeconds, std::function<void()> fn);
};

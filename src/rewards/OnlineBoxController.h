// OnlineBoxController: the online reward box's countdown and its reward roll (check-in group "B" only).
//
// A process-wide singleton (kept across scenes). The loading scene calls Setup() (nothing) and then Init()
// once per launch: box k of the UTC+8 day (k from 1) waits k x 30 s, counted in memory only, one tick a
// second; every tick dispatches UpdateOnlineBox, which the home screen and the side menu redraw from.
// When the button reads "Klaim" the menus call GetOneReward(), which opens "OnlineRewardLayer" with the
// rolled reward; the dialog calls ClearReward() after a claim, which starts the next box's countdown.
// Up to 20 boxes a day; the fragment caps are 50 a day and 372 ever. Main thread only.
#pragma once
#include <functional>

#include "foundation/BaseSingleton.h"

struct OnlineBoxReward {
  int gold = 0;
  int sp = 0;  // fragments
};

class OnlineBoxController : public BaseSingleton<OnlineBoxController> {
 public:
  int leftTime = 0;       // seconds left before the current box may be opened
  int currentMax = 0;     // full length of the current countdown
  int dailyBoxCount = 0;  // boxes opened today, as read at the last refresh
  int64_t day_ = 0;       // the day stamp of that refresh: a new day refreshes as a restart would
  int gold = -1;          // rolled gold of the current box; -1 while not rolled
  int sp = -1;            // rolled fragments of the current box; -1 while not rolled

  int max() const { return currentMax; }
  int left() const { return leftTime; }

  // The loading scene, once per launch: group "B" only, starts the countdown for today's next box.
  void Init();
  // Every second: one second less (not below 0), then UpdateOnlineBox.
  void ReduceTime();
  // True while fewer than 20 boxes were opened today.
  bool IsEnable() const;
  // The menus, when the box reads "Klaim": opens the dialog with the rolled reward (rolled once per box).
  void GetOneReward();
  // The dialog, after a claim: forgets the roll, rereads today's count, restarts the countdown.
  void ClearReward();
  // The loading scene's start-up call: nothing to do.
  void Setup() override {}

  // The roll, given today's (d) and the lifetime (t) fragments from boxes; `draw(min, max)` is a uniform
  // integer with both ends included.
  static OnlineBoxReward RollReward(int d, int t, const std::function<int(int, int)>& draw);

  static constexpr int kDailyFragmentCap = 50;

 private:
  void Restart();
};

// BonusPlay: the built-in player's part for the bonus modes, called from the autoplay step.
//
// It enters the special-level door when it is full (the first time that is following the guide hand),
// fires at a pace a person could (about eight taps a second), takes the retry by video when it watches
// videos, spins every wheel, multiplies by video when it watches videos, and claims the spin box when
// it reads the claim label. It acts only through injected taps on what is on screen.
//   if (BonusPlay::Step(now, watchAds)) return;   // the autoplay step, after a video is handled
//   report.update(BonusPlay::Report());           // sp_levels_played, sp_chests_broken, wheels_spun,
//                                                 // wheels_multiplied, spin_boxes_claimed
// Main thread only.
#pragma once
#include <nlohmann/json.hpp>

namespace autoplay {

class BonusPlay {
 public:
  // One autoplay frame at real time `now`: true while a bonus screen or dialog is being handled (the
  // rest of the bot waits).
  static bool Step(double now, bool watchAds);
  static nlohmann::json Report();
  // Tests: forget the counts.
  static void Reset();
};

}  // namespace autoplay

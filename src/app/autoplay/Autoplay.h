// Autoplay: a built-in player for `vostrel --autoplay` runs and the end-to-end tests.
//
// The bot reads the game's state (the target's turn and turning speed, the rim arcs of stuck knives and
// pickups, the loaded knife's flight time to the rim) to decide WHEN to tap, and acts only through
// injected taps: a throw is a tap on a free spot of the play screen, a dialog answer a tap on the button
// found by its object path. It keeps playing the way a player who wants to go on would (continues, next
// level, Play on the home screen), and with `watchAds` it watches offered videos.
//
// The app installs it once after the first scene loads and asks for the report at exit:
//   autoplay::Bot::Install(world, watchAds);   // after the first scene is loaded
//   report.update(autoplay::Bot::Report());    // at exit
// Main thread only.
#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace autoplay {

class Bot {
 public:
  // App start-up: begins playing in `world` (once; a second call only updates watchAds).
  static void Install(engine::World& world, bool watchAds);
  // App exit: the run's game facts (levels_completed, level, stage, knives_thrown, knives_stuck,
  // lives_lost, bombs_hit, gold, money, sp_level_progress, videos_watched, continues, restarts, and the
  // bonus modes' sp_levels_played, sp_chests_broken, wheels_spun, wheels_multiplied, spin_boxes_claimed).
  static nlohmann::json Report();
  // Tests: forget the installed bot and its counts.
  static void Uninstall();
};

}  // namespace autoplay

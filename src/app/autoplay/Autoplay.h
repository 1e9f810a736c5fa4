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
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"

class GamePlayManager;
namespace engine {
class Button;
class Transform;
class World;
}  // namespace engine

namespace autoplay {

// ---- feature steps ----
// The bot plays each frame it is free to act by running its steps in order until one acts: watching an
// open video, answering a tutorial guide and the continue offer, then the steps the game's features add
// here (their own screens, doors, rewards), then throwing and answering dialogs. A feature adds its step
// once at start-up from its own file under app/autoplay/.
struct StepFrame {
  double now = 0;                  // game time (unscaled seconds)
  bool watchAds = false;           // the bot watches offered videos
  bool gameScene = false;          // the play screen's scene is the active one
  GamePlayManager* game = nullptr; // the play controller when a game scene runs
};
// True when the step acted this frame (the remaining steps wait for the next free frame).
using Step = std::function<bool(const StepFrame&)>;
// Adds `step` after the steps already added; a second step of the same name replaces the first.
void AddStep(std::string name, Step step);
// The centre of a UI object in canvas units (UI world units are canvas units), where a tap aims.
engine::Vec2 CentreOf(engine::Transform* t);
// A tap reaches the button now (active, interactable, on screen, nothing drawn over its centre).
bool ButtonReachable(engine::Button* b);
// Taps the button's centre when reachable, then the bot waits `cooldown` seconds; false when it is not.
bool PressButton(engine::Button* b, float cooldown);
// Every button of the scene and the persistent objects under active parents, in tree order. Gathered
// again only after the tree changed (objects made, moved, shown, hidden or destroyed; components added
// or removed): the steps ask several times a frame. Valid until the next change.
const std::vector<engine::Button*>& TreeButtons();

// How well the bot plays. Without a skill it aims at safe gaps with the game's own knowledge (about one
// life lost per 1000 s); a skill makes it play like a person: each throw lands `timingNoiseMs` (standard
// deviation) early or late of the moment it chose, it needs `reactionMs` after a knife is loaded or the
// target changes its turn before it throws, and a knife is thrown carelessly, without waiting for a gap,
// with the chance `carelessTap`.
struct Skill {
  std::string name;
  float timingNoiseMs = 0;
  float reactionMs = 0;
  float carelessTap = 0;
};
// The three levels by name ("expert", "casual", "novice"); false for another name.
bool SkillByName(const std::string& name, Skill& out);

class Bot {
 public:
  // App start-up: begins playing in `world` (once; a second call only updates watchAds). A skill draws
  // from its own generator seeded by `seed`, so it never disturbs the game's random stream.
  static void Install(engine::World& world, bool watchAds, const Skill* skill = nullptr, uint64_t seed = 0);
  // App exit: the run's game facts (levels_completed, level, stage, knives_thrown, knives_stuck,
  // lives_lost, bombs_hit, gold, money, sp_level_progress, videos_watched, continues, restarts,
  // aim_error_deg, longest_idle_seconds, skill, careless_taps, and what the features' steps add: the daily rewards' and the
  // bonus modes' sp_levels_played, sp_chests_broken, wheels_spun, wheels_multiplied, spin_boxes_claimed).
  static nlohmann::json Report();
  // Tests: forget the installed bot and its counts.
  static void Uninstall();
};

}  // namespace autoplay

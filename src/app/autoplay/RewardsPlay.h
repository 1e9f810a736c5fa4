// RewardsPlay: the built-in player's part for the daily rewards (check-in, online box, floating box).
//
// Called by the bot's driver once a frame, before it answers other dialogs. It claims the check-in when
// it is open today (by video, so only when the bot watches videos), opens each online box when its
// button reads "Klaim" (by video when watching, the free 10 gold otherwise), taps each floating box
// (watching its video when it watches videos, else dropping the offer) and collects the reward dialog.
// It acts only through taps, with the driver's own press (which checks the button can be reached).
// Main thread only.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>

namespace engine {
class Button;
}

namespace autoplay {

class RewardsPlay {
 public:
  using Press = std::function<bool(engine::Button*, float cooldown)>;
  // A frame of the bot at unscaled time `now`; true when it acted (or is waiting on its own action).
  static bool Step(double now, bool watchAds, const Press& press);
  // The run's reward facts: check_ins, online_boxes, float_boxes_paid, fragments.
  static nlohmann::json Report();
  // A new run: counts from zero, the store's current values as the base.
  static void Reset();
};

}  // namespace autoplay

// Aim: when a throw is safe — the autoplay bot's prediction, kept free of the scene so it can be tested.
//
// A thrown knife meets the rim at the bottom of the target: in the target's own frame (rim angles are
// whole degrees clockwise from its local +x axis) that is angle rotation + 90, where rotation is the
// target's counter-clockwise turn in degrees at the moment of impact. The bot predicts that turn from
// the target's rotation now, its angular speed and acceleration (RotationTracker, from the last
// frames) and the time a throw takes from the tap to the rim (FlightTimer, measured on earlier throws);
// where the target's rotation programme is known, the programme itself tells the turn (TurnsByProgramme),
// which also sees a step ending before the knife lands. Evaluate answers whether every turn in the
// window of doubt keeps the impact clear of the stuck knives and the bomb, and whether the knife would
// pass through a coin or a cash note on the way.
// Pure functions and small value types; any thread.
#pragma once
#include <utility>
#include <vector>

#include "gameplay/CircleConfigs.h"
#include "state/ItemType.h"

namespace autoplay {

// One occupied arc of the rim whose object is still there.
struct RimArc {
  int centre = 0;  // rim angle, degrees
  int width = 0;   // degrees
  ItemType type = ItemType::Knife;
};

struct AimInput {
  std::vector<RimArc> arcs;
  float rotation = 0;         // the target's counter-clockwise turn now, degrees (unwrapped)
  float nominalTurn = 0;      // the best guess of how far it turns until the impact
  std::vector<float> turns;   // every turn the window of doubt allows (the nominal one included)
};

// The stuck knives stick out below the rim, so the thrown knife passes among their handles for a
// while before its point reaches the wood: the window of doubt runs from `early` seconds before the
// impact (flightTime) to `late` after it, and every moment in it must be clear.
//
// Fills nominalTurn and turns from steady turning over the window, each moment by the present speed
// alone and by speed and acceleration.
void TurnsBySpeed(AimInput& in, float omega, float alpha, float flightTime, float early, float late);
// Turn of a rotation programme from `elapsed` seconds into step `index` over the next `dt` seconds
// (steps run in order and cycle, each eased by its curve, as the target plays them).
float ProgrammeTurn(const std::vector<RotationVariation>& steps, int index, float elapsed, float dt);
// Fills nominalTurn and turns from the programme over the window. False (and nothing filled) when the
// programme is empty or has no length.
bool TurnsByProgramme(AimInput& in, const std::vector<RotationVariation>& steps, int index, float elapsed,
                      float flightTime, float early, float late);
// The moments of the window, 1/120 s apart, both ends included.
std::vector<float> WindowTimes(float flightTime, float early, float late);

struct AimChoice {
  bool safe = false;       // clear of every knife and bomb by at least the margin
  bool pickup = false;     // passes through a coin or a cash note
  int impactAngle = 0;     // rim angle of the nominal impact
  float clearance = 0;     // the worst clearance over the window, degrees (large when the rim is bare)
};

// Rim angle (0..359) under the knife's point of impact when the target is turned by `rotation`.
int ImpactRimAngle(float rotation);
// Shortest distance between two rim angles, degrees (0..180).
float RimDistance(float a, float b);
// Degrees of clearance to demand after waiting `waited` seconds with a knife loaded: a wide gap first
// (the wood drags a knife a few degrees as it bites, and the impact frame can slip by one), a narrower
// one the longer the rim stays crowded, and in the end a small overlap rather than no throw at all.
float MarginAfter(float waited);
// The decision for one frame; `margin` in degrees on top of the knife's own half width.
AimChoice Evaluate(const AimInput& in, float margin);

// When no throw is safe: a player who has waited long enough throws at the best moment the rim offers,
// fails if it must, and goes on. Fed every frame a knife is ready with the window's worst clearance.
class GapPatience {
 public:
  static constexpr float kSettle = 6.0f;   // seconds of waiting before the best recent gap is taken
  static constexpr float kGiveIn = 12.0f;  // seconds of waiting after which the bot throws anyway
  static constexpr float kRecent = 2.0f;   // the span whose best clearance counts as "the best gap"
  // A new knife is loaded: forget the last one's waiting.
  void Reset() { seen_.clear(); }
  // True when a throw now is the bot's choice: safe by `margin`, or after kSettle of waiting as clear
  // as the best of the last kRecent seconds, or after kGiveIn whatever the rim.
  bool Accept(double now, float waited, float clearance, float margin);

 private:
  std::vector<std::pair<double, float>> seen_;  // (time, clearance) of the last kRecent seconds
};

// Angular speed and acceleration of a turning target from its last rotations.
class RotationTracker {
 public:
  // Each frame: the rotation (unwrapped degrees) at time t (seconds).
  void Sample(double t, float rotation);
  void Reset() { n_ = 0; }
  // Three samples or more.
  bool Ready() const { return n_ >= 3; }
  float rotation() const { return r_[0]; }
  float omega() const;
  float alpha() const;

 private:
  double t_[3] = {0, 0, 0};
  float r_[3] = {0, 0, 0};
  int n_ = 0;
};

// The time from a tap to the knife's impact: a first guess, then the average of measured throws.
class FlightTimer {
 public:
  explicit FlightTimer(float guess = 0.25f) : estimate_(guess) {}
  // A throw tapped at `tapTime` stuck at `hitTime`. Outliers (a throw that waited for something) are
  // ignored.
  void Measured(double tapTime, double hitTime);
  float estimate() const { return estimate_; }
  int samples() const { return samples_; }

 private:
  float estimate_;
  int samples_ = 0;
};

}  // namespace autoplay

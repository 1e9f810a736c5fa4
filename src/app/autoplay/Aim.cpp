#include "app/autoplay/Aim.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cmath>

#include "state/G_Configs.h"

namespace autoplay {

int ImpactRimAngle(float rotation) {
  double a = std::fmod(static_cast<double>(rotation) + 90.0, 360.0);
  if (a < 0) a += 360.0;
  int r = static_cast<int>(std::lround(a));
  // Rounding can reach a full circle: 359.6 becomes 360, which is rim angle 0.
  return r == 360 ? 0 : r;
}

float RimDistance(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.f);
  return d > 180.f ? 360.f - d : d;
}

std::vector<float> WindowTimes(float flightTime, float early, float late) {
  std::vector<float> out;
  const float from = std::max(flightTime - early, 0.0f), to = flightTime + late;
  for (float t = from; t < to; t += 1.0f / 120.0f) out.push_back(t);
  out.push_back(to);
  return out;
}

void TurnsBySpeed(AimInput& in, float omega, float alpha, float flightTime, float early, float late) {
  in.turns.clear();
  for (float dt : WindowTimes(flightTime, early, late)) {
    in.turns.push_back(omega * dt);
    in.turns.push_back(omega * dt + 0.5f * alpha * dt * dt);
  }
  in.nominalTurn = omega * flightTime;
}

namespace {

// Share of a step's turn done at normalised time u (0..1): its curve over the curve's own key span.
float Progress(const RotationVariation& s, float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  if (s.curve.empty()) return u;
  const float t0 = s.curve.StartTime(), t1 = s.curve.EndTime();
  return s.curve.Evaluate(t0 + u * (t1 - t0));
}

float TurnAt(const RotationVariation& s, float elapsed) {
  // A step without length gives its whole turn at once, which also avoids dividing by zero.
  return s.time > 0 ? s.z * Progress(s, elapsed / s.time) : s.z;
}

}  // namespace

namespace {

// Where a programme turn starts: the step, the time into it, and the two turns into that step every
// moment of a window begins from (worked out once for all of them).
struct TurnStart {
  int i = 0;
  float e = 0;
  float at = 0;    // TurnAt(step, e)
  float done = 0;  // TurnAt(step, min(e, its time))
};

TurnStart StartOf(const std::vector<RotationVariation>& steps, int index, float elapsed) {
  const int n = static_cast<int>(steps.size());
  TurnStart t;
  t.i = ((index % n) + n) % n;
  t.e = std::max(elapsed, 0.0f);
  const RotationVariation& s = steps[t.i];
  t.at = TurnAt(s, t.e);
  t.done = TurnAt(s, std::min(t.e, s.time));
  return t;
}

float TurnOver(const std::vector<RotationVariation>& steps, const TurnStart& start, float dt) {
  const int n = static_cast<int>(steps.size());
  int i = start.i;
  float e = start.e;
  float left = dt, turn = 0;
  for (int guard = 0; guard < 1000 && left > 0; ++guard) {
    const RotationVariation& s = steps[i];
    const float rest = s.time - e;
    if (left < rest) {
      turn += TurnAt(s, e + left) - (guard == 0 ? start.at : TurnAt(s, e));
      break;
    }
    turn += s.z - (guard == 0 ? start.done : TurnAt(s, std::min(e, s.time)));
    left -= std::max(rest, 0.0f);
    e = 0;
    i = (i + 1) % n;
  }
  return turn;
}

}  // namespace

float ProgrammeTurn(const std::vector<RotationVariation>& steps, int index, float elapsed, float dt) {
  if (steps.empty() || dt <= 0) return 0;
  return TurnOver(steps, StartOf(steps, index, elapsed), dt);
}

bool TurnsByProgramme(AimInput& in, const std::vector<RotationVariation>& steps, int index, float elapsed,
                      float flightTime, float early, float late) {
  float length = 0;
  for (const auto& s : steps) length += std::max(s.time, 0.0f);
  if (steps.empty() || length <= 0) return false;
  in.turns.clear();
  const TurnStart start = StartOf(steps, index, elapsed);
  for (float dt : WindowTimes(flightTime, early, late)) in.turns.push_back(dt > 0 ? TurnOver(steps, start, dt) : 0);
  in.nominalTurn = flightTime > 0 ? TurnOver(steps, start, flightTime) : 0;
  return true;
}

// Falls from 10 to 3 degrees over the first 2 s, then more slowly, reaching the floor of -2 at
// 8.25 s.
float MarginAfter(float waited) {
  if (waited < 2.0f) return 10.0f - 3.5f * waited;
  return std::max(-2.0f, 3.0f - 0.8f * (waited - 2.0f));
}

AimChoice Evaluate(const AimInput& in, float margin) {
  AimChoice out;
  const float half = G_Configs::KnifeRegion / 2.0f;
  out.clearance = 1e9f;
  // The window's moments land on whole rim angles, many of them on the same few: each angle's nearest
  // knife or bomb is worked out once (the least of the same values, so the same clearance). Between
  // whole angles the rim distance is a whole number, worked out exactly in integers.
  struct Blocker {
    int centre;
    float reach;  // its half width and the knife's
  };
  Blocker blockers[64];
  int nBlockers = 0;
  bool fits = true;
  for (const RimArc& arc : in.arcs)
    if (arc.type == ItemType::Knife || arc.type == ItemType::Boom) {
      if (nBlockers == 64) fits = false;
      else blockers[nBlockers++] = {arc.centre, arc.width / 2.0f + half};
    }
  auto worst = [&](int angle) {
    float w = 1e9f;
    if (fits && std::abs(angle) < (1 << 20)) {
      for (int i = 0; i < nBlockers; ++i) {
        const int64_t diff = static_cast<int64_t>(angle) - blockers[i].centre;
        int d = static_cast<int>((diff < 0 ? -diff : diff) % 360);
        if (d > 180) d = 360 - d;
        w = std::min(w, static_cast<float>(d) - blockers[i].reach);
      }
      return w;
    }
    const float a = static_cast<float>(angle);
    for (const RimArc& arc : in.arcs) {
      if (arc.type != ItemType::Knife && arc.type != ItemType::Boom) continue;
      w = std::min(w, RimDistance(a, static_cast<float>(arc.centre)) - (arc.width / 2.0f + half));
    }
    return w;
  };
  std::array<float, 360> atAngle;
  std::array<bool, 360> known{};
  for (float turn : in.turns) {
    const int angle = ImpactRimAngle(in.rotation + turn);
    if (angle < 0 || angle >= 360) {  // not a number: no table entry
      out.clearance = std::min(out.clearance, worst(angle));
      continue;
    }
    if (!known[angle]) {
      atAngle[angle] = worst(angle);
      known[angle] = true;
    }
    out.clearance = std::min(out.clearance, atAngle[angle]);
  }
  out.impactAngle = ImpactRimAngle(in.rotation + in.nominalTurn);
  out.safe = !in.turns.empty() && out.clearance >= margin;
  for (const RimArc& arc : in.arcs)
    if ((arc.type == ItemType::Gold || arc.type == ItemType::Money) &&
        RimDistance(static_cast<float>(out.impactAngle), static_cast<float>(arc.centre)) <= arc.width / 2.0f - 2.f)
      out.pickup = true;
  return out;
}

bool GapPatience::Accept(double now, float waited, float clearance, float margin) {
  seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [now](const auto& e) { return now - e.first > kRecent; }),
              seen_.end());
  // Recorded before any return, so a history exists by the time kSettle is reached, and best
  // includes the present gap.
  seen_.emplace_back(now, clearance);
  if (clearance >= margin) return true;
  if (waited >= kGiveIn) return true;
  if (waited < kSettle) return false;
  float best = clearance;
  for (const auto& e : seen_) best = std::max(best, e.second);
  return clearance >= best - 0.5f;
}

void RotationTracker::Sample(double t, float rotation) {
  // Equal times would make omega and alpha divide by zero.
  if (n_ > 0 && t <= t_[0]) return;  // one sample per moment
  t_[2] = t_[1];
  r_[2] = r_[1];
  t_[1] = t_[0];
  r_[1] = r_[0];
  t_[0] = t;
  r_[0] = rotation;
  if (n_ < 3) ++n_;
}

float RotationTracker::omega() const {
  if (n_ < 2) return 0;
  return static_cast<float>((r_[0] - r_[1]) / (t_[0] - t_[1]));
}

float RotationTracker::alpha() const {
  if (n_ < 3) return 0;
  const double w0 = (r_[0] - r_[1]) / (t_[0] - t_[1]);
  const double w1 = (r_[1] - r_[2]) / (t_[1] - t_[2]);
  // Each speed belongs to the middle of its interval, and those middles lie half the total span
  // apart.
  return static_cast<float>((w0 - w1) / ((t_[0] - t_[2]) / 2));
}

void FlightTimer::Measured(double tapTime, double hitTime) {
  const float t = static_cast<float>(hitTime - tapTime);
  if (t <= 0 || t > 2.0f) return;
  if (samples_ >= 3 && std::fabs(t - estimate_) > 0.15f) return;
  ++samples_;
  // A plain mean for the first four throws, replacing the initial guess at once; after that a
  // fixed fifth, so newer throws keep counting.
  const float k = samples_ < 5 ? 1.0f / samples_ : 0.2f;
  estimate_ = samples_ == 1 ? t : estimate_ + k * (t - estimate_);
}

}  // namespace autoplay

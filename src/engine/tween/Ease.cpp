// Ease curves (the standard Penner family), their content names, and the keyframed AnimationCurve.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Four parabolic arcs of equal curvature, each shifted to its own centre and raised to its own low
// point. Neighbouring arcs meet at the same height: at t = 1/2.75 the first gives 1, and the
// second, 0.5/2.75 left of its centre, gives 0.25 + 0.75 = 1. Changing one constant alone opens a
// jump at a boundary.
double OutBounce(double t) {
  const double n1 = 7.5625, d1 = 2.75;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5 / d1;
    return n1 * t * t + 0.75;
  }
  if (t < 2.5 / d1) {
    t -= 2.25 / d1;
    return n1 * t * t + 0.9375;
  }
  t -= 2.625 / d1;
  return n1 * t * t + 0.984375;
}

// Symmetric in-out built from a power: 2^(n-1) t^n on the first half, mirrored on the second.
double InOutPow(double t, int n) {
  // For n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375;
  // both halves reach 0.5 in the middle.
  if (t < 0.5) return std::pow(2.0, n - 1) * std::pow(t, n);
  return 1 - std::pow(-2 * t + 2, n) / 2;
}

// Raw formulas for t strictly between 0 and 1, which Evaluate ensures. Some miss the exact ends:
// InExpo at 0 would give 2^-10, about 0.001.
double Eval(Ease e, double t) {
  // c1 sets how far the Back curves overshoot: InBack stays below zero until t = c1 / c3, about
  // 0.63, and bottoms out near -0.1.
  constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  // Angular steps of the Elastic waves. With t scaled by 10, c4 gives a period of 0.3; with t
  // scaled by 20, c5 gives 0.225.
  constexpr double c4 = 2 * kPiD / 3, c5 = 2 * kPiD / 4.5;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPiD / 2);
    case Ease::OutSine: return std::sin(t * kPiD / 2);
    case Ease::InOutSine: return -(std::cos(kPiD * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return std::pow(t, 4);
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return std::pow(t, 5);
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.0, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0, -10 * t);
    case Ease::InOutExpo:
      return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
    // The max in the Circ cases keeps a rounding error from handing sqrt a negative number, which
    // would yield NaN.
    case Ease::InCirc: return 1 - std::sqrt(std::max(0.0, 1 - t * t));
    case Ease::OutCirc: return std::sqrt(std::max(0.0, 1 - (t - 1) * (t - 1)));
    case Ease::InOutCirc:
      return t < 0.5 ? (1 - std::sqrt(std::max(0.0, 1 - 4 * t * t))) / 2
                     : (std::sqrt(std::max(0.0, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                     : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.0, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
    case Ease::OutElastic: return std::pow(2.0, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5 ? -(std::pow(2.0, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                     : (std::pow(2.0, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    // Each half is a bounce at half size, the first one reversed: t = 0.25 gives (1 -
    // OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
    case Ease::InOutBounce: return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value outside the enum, which then eases linearly.
  return t;
}

// Must follow the declaration order of Ease, because EaseName indexes by enum value and
// EaseFromName casts the index back. A forgotten last entry would still compile and leave a null
// pointer.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InSine",    "OutSine",    "InOutSine",
    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",
    "InCirc",    "OutCirc",    "InOutCirc",
    "InBack",    "OutBack",    "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
  // The ends are exact so a tween lands on its target value, whatever the formula's rounding.
  if (!(t > 0)) return 0;  // also catches NaN
  if (t >= 1) return 1;
  return static_cast<float>(Eval(ease, t));
}

const char* EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

bool EaseFromName(const std::string& name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i)
    if (name == kNames[i]) {
      out = static_cast<Ease>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- AnimationCurve

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  // Strictly increasing times keep the binary searches valid and every segment length above zero.
  for (size_t i = 1; i < keys_.size(); ++i)
    assert(keys_[i].time > keys_[i - 1].time && "key times must increase");
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (!(time > keys_.front().time)) return keys_.front().value;  // NaN reads as the start
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key strictly later than `time`. The two returns above guarantee it exists and has a
  // key before it. A time equal to an inner key starts that key's segment, so s is 0 there.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  // An infinite tangent on either side of the segment makes the step. Returning here also avoids
  // infinity times zero, which would be NaN at s = 0.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are per unit of time, so they scale with the segment length.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Neighbouring keys keep their tangents, so automatic ones need SmoothTangents again after an
// insertion.
void AnimationCurve::AddKey(const Keyframe& key) {
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (it != keys_.end() && it->time == key.time)
    *it = key;
  else
    keys_.insert(it, key);
}

// Changes only the tangents of key i and reads only times and values, so keys may be smoothed in
// any order. A lone key gets slope 0.
void AnimationCurve::SmoothTangents(size_t i) {
  assert(i < keys_.size());
  const size_t n = keys_.size();
  float slope = 0;
  if (n >= 2) {
    auto seg = [&](size_t a) {
      return (keys_[a + 1].value - keys_[a].value) / (keys_[a + 1].time - keys_[a].time);
    };
    if (i == 0) {
      slope = seg(0);
    } else if (i == n - 1) {
      slope = seg(n - 2);
    } else {
      const float left = seg(i - 1), right = seg(i);
      if (left * right <= 0) {
        slope = 0;  // a peak, trough or plateau stays flat: no overshoot past the point
      } else {
        slope = (keys_[i + 1].value - keys_[i - 1].value) / (keys_[i + 1].time - keys_[i - 1].time);
        // Limit as monotone cubic interpolation does, so a rising run of points never dips in between.
        const float limit = 3 * std::min(std::fabs(left), std::fabs(right));
        // For keys (0,0), (1,1), (2,10) the segment slopes are 1 and 9 and the neighbour slope is
        // 5, so the limit of 3 applies.
        if (std::fabs(slope) > limit) slope = slope > 0 ? limit : -limit;
      }
    }
  }
  keys_[i].inTangent = keys_[i].outTangent = slope;
}

// Builds the curve in a local and moves it to `out` only at the end, so a failure halfway leaves
// `out` intact.
bool AnimationCurve::FromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const nlohmann::json* keys = &j;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end()) return fail("curve: expected \"keys\"");
    keys = &*it;
  }
  if (!keys->is_array() || keys->empty()) return fail("curve: expected a non-empty list of keys");
  AnimationCurve c;
  // Marks the keys given without tangents. They are smoothed after the loop, since the slope of an
  // inner key needs the key that follows it.
  std::vector<bool> autoTangent;
  for (size_t i = 0; i < keys->size(); ++i) {
    const auto& k = (*keys)[i];
    const std::string where = "curve key " + std::to_string(i) + ": ";
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      return fail(where + "expected [time, value] or [time, value, inTangent, outTangent], got " + k.dump());
    float f[4] = {0, 0, 0, 0};
    for (size_t n = 0; n < k.size(); ++n) {
      if (!k[n].is_number()) return fail(where + "expected numbers, got " + k.dump());
      f[n] = k[n].get<float>();
      // Checked after narrowing to float, so a number like 1e39 is refused too. Content therefore
      // cannot ask for a step through an infinite tangent.
      if (!std::isfinite(f[n])) return fail(where + "not a finite number");
    }
    // Compares the stored floats: two times that differ in the text but round to the same float
    // are refused.
    if (!c.keys_.empty() && !(f[0] > c.keys_.back().time))
      return fail(where + "key times must increase (" + std::to_string(f[0]) + " after " +
                  std::to_string(c.keys_.back().time) + ")");
    c.keys_.push_back({f[0], f[1], f[2], f[3]});
    autoTangent.push_back(k.size() == 2);
  }
  for (size_t i = 0; i < c.keys_.size(); ++i)
    if (autoTangent[i]) c.SmoothTangents(i);
  out = std::move(c);
  return true;
}

// Throws before `e` is written, so bad content leaves its old value.
void from_json(const nlohmann::json& j, Ease& e) {
  if (!j.is_string()) throw std::invalid_argument("expected an ease name, got " + j.dump());
  if (!EaseFromName(j.get<std::string>(), e)) throw std::invalid_argument("unknown ease " + j.dump());
}

void from_json(const nlohmann::json& j, AnimationCurve& c) {
  std::string why;
  if (!AnimationCurve::FromJson(j, c, &why)) throw std::invalid_argument(why);
}

}  // namespace engine

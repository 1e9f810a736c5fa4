// Easing: how a tween's progress is shaped over its duration.
//
// Ease names the usual closed-form curves (the tween default is OutQuad). AnimationCurve is a keyframed
// curve from content (key time, value and in/out tangents, Hermite between keys, clamped outside them),
// used where a designer draws the shape, e.g. a target's rotation programme or a reward icon's flight.
// Both are pure functions of their input: no state, any thread.
//
// Content forms:
//   ease:   "OutBounce"                                 (EaseFromName / from_json)
//   curve:  {"keys":[[t, v, inTangent, outTangent], ...]}  or  [[t, v], ...]
// A key given as [t, v] gets an automatic smooth tangent (see AnimationCurve::SmoothTangents).
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Every Ease, in declaration order (tests, pickers).
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The default ease of a new tween.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (t is clamped). Exactly 0 at t = 0 and 1 at t = 1 for every ease;
// Back and Elastic overshoot in between.
float Evaluate(Ease ease, float t);

// The content name of an ease ("InOutQuart").
const char* EaseName(Ease ease);

// Reads an ease by its content name (exact, case-sensitive). Returns false and leaves `out` alone when
// the name is unknown; the caller logs the content error.
bool EaseFromName(const std::string& name, Ease& out);

// One key of an AnimationCurve. Tangents are slopes (value per unit of time).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys must have strictly increasing times (asserted).
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Value at `time`: the first key's value before it, the last key's after it, Hermite in between.
  // An infinite tangent holds the left key's value until the next key (a step). Empty curve: 0.
  float Evaluate(float time) const;

  // Adds a key in time order (a key at an existing time replaces it).
  void AddKey(const Keyframe& key);
  // Gives key i the automatic tangent: the end keys take their segment's slope (two keys make a straight
  // line); an inner key takes the slope between its neighbours, limited so the curve does not overshoot
  // the points (a peak or a trough gets a flat tangent).
  void SmoothTangents(size_t i);

  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }
  // First and last key times (0 when empty).
  float StartTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
  float EndTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

  // Parses the content forms above. On failure returns false with a one-line reason in `error` and
  // leaves `out` alone.
  static bool FromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error = nullptr);

 private:
  std::vector<Keyframe> keys_;
};

// nlohmann hooks so ContentContext::Read can fill these fields; both throw std::invalid_argument with
// the reason on bad content (the loader turns it into a content error line).
void from_json(const nlohmann::json& j, Ease& e);
void from_json(const nlohmann::json& j, AnimationCurve& c);

}  // namespace engine

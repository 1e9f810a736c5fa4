// CountingLabel: what the whole-number label (IntNumAttr) and the money label (FloatNumAttr) share: the
// fields of a count, showing an amount at once, and one step of a running count. Every kStepTime of real
// time the figure moves (target - current) / maxCount toward the target and lands exactly on it after
// maxCount steps; no step count (a target written straight into the field) lands at once.
//
// Each kind says how a figure is written and when its count runs. T is int or float.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UIText;
}

template <class T>
class CountingLabel : public engine::Component {
 public:
  engine::Ref<engine::UIText> label;  // its own Text
  T current = 0;                      // the figure shown
  T target = 0;                       // where the count ends
  std::string prestr;                 // prefix before the figure
  float last_change_time = 0;         // real-time seconds of the last step
  int maxCount = 0;                   // steps of the running count
  int count = 0;                      // steps taken

  // Owners at set-up: shows `amount` at once, with prefix `pre`.
  void Init(T amount, const std::string& pre = "");
  // Shows prefix + `r` as the kind writes it.
  virtual void SetText(T r) = 0;

  // Seconds of real time between two steps.
  static constexpr float kStepTime = 0.05f;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 protected:
  // One frame of a running count (the kind's Update calls it while its count runs).
  void Step();
};

extern template class CountingLabel<int>;
extern template class CountingLabel<float>;

// NumberJump: a counter whose digits roll like a mechanical meter.
//
// Each shown digit is a Text in `_numbers` (least significant first) with a spare Text in
// `_unactiveNumbers` at the same index. Change(from, to) moves the figure toward `to` in steps every
// `rollingTime`, sized so the whole change takes about `duration`; each digit that changes rolls out by
// one digit height while its spare rolls in with the new digit (the two then swap roles). OnComplete runs
// when `to` is shown. No game flow drives it; a screen may use it for a large figure.
// Content: {"type":"NumberJump", "numbers":[{"path":..},...], "unactiveNumbers":[{"path":..},...],
//           "duration":1.5, "rollingTime":0.05, "delay":0.008, "digitHeight":60}
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class UIText;
}

class NumberJump : public engine::Component {
 public:
  std::vector<engine::Ref<engine::UIText>> _numbers;          // shown digits, ones first
  std::vector<engine::Ref<engine::UIText>> _unactiveNumbers;  // their spares
  float duration = 1.5f;      // seconds for a whole change
  float rollingTime = 0.05f;  // seconds per step (and per digit roll)
  float delay = 0.008f;       // extra start delay per digit position
  float digitHeight = 60;     // how far a digit rolls
  std::function<void()> OnComplete;  // runs once `to` is shown

  int64_t number = 0;  // the figure shown now
  bool rolling = false;

  // Shows `n` at once (no rolling).
  void SetNumber(int64_t n);
  // Rolls from `from` to `to`; OnComplete when done. A running change is replaced.
  void Change(int64_t from, int64_t to);
  // Step size of a change: ceil((to - from) / (duration / rollingTime)), at least 1 in the direction.
  int64_t StepOf(int64_t from, int64_t to) const;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;

 private:
  engine::Routine Run(int64_t to);
  void ShowDigits(int64_t from, int64_t to);
  engine::RoutineId running_ = 0;
};

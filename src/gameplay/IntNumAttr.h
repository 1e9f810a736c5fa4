// IntNumAttr: a whole-number label that counts up to a new value.
//
// The top bar's gold and fragment counters and the reward dialog's gold figure carry one on their Text.
// SetTarget starts the count: every 0.05 s of real time the label moves a share of the way (bigger
// steps first, at most 15 steps) and lands exactly on the target; a lower target shows at once.
// Figures are written with "." between thousands ("30.000") after the prefix.
// Content: {"type":"IntNumAttr", "prestr":"+"} on an object with a Text.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class UIText;
}

class IntNumAttr : public engine::Component {
 public:
  engine::Ref<engine::UIText> label;  // its own Text
  int current = 0;                    // the figure shown
  int target = 0;                     // where the count ends
  std::string prestr;                 // prefix before the figure
  float last_change_time = 0;         // real-time seconds of the last step
  int maxCount = 0;                   // steps of the running count
  int count = 0;                      // steps taken
  bool soundPlaying = false;          // a rise is counting (the owner may play a counting sound)

  // Owners at set-up: shows `amount` at once, with prefix `pre`.
  void Init(int amount, const std::string& pre = "");
  // Balance setters and dialogs: count toward `num`; `times` > 0 fixes the number of steps.
  void SetTarget(int num, int times = 0);
  // Shows prefix + `r` with "." thousands separators.
  void SetText(int r);

  // Seconds of real time between two steps.
  static constexpr float kStepTime = 0.05f;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;
};

// IntNumAttr: a whole-number label that counts up to a new value.
//
// The top bar's gold and fragment counters and the reward dialog's gold figure carry one on their Text.
// SetTarget starts the count: every 0.05 s of real time the label moves a share of the way (bigger
// steps first, at most 15 steps) and lands exactly on the target; a lower target shows at once.
// Figures are written with "." between thousands ("30.000") after the prefix.
// Content: {"type":"IntNumAttr", "prestr":"+"} on an object with a Text.
// Main thread only.
#pragma once
#include "gameplay/CountingLabel.h"

class IntNumAttr : public CountingLabel<int> {
 public:
  bool soundPlaying = false;  // a rise is counting (the owner may play a counting sound)

  // Balance setters and dialogs: count toward `num`; `times` > 0 fixes the number of steps.
  void SetTarget(int num, int times = 0);
  // Shows prefix + `r` with "." thousands separators.
  void SetText(int r) override;

  void Update() override;
};

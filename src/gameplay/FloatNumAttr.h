// FloatNumAttr: a money label that counts up to a new amount.
//
// The top bar's money counter and the reward dialog's money figure carry one on their Text. SetTarget
// starts the count: one step per 0.1 of rise (at most 15), one step per 0.05 s of real time, landing
// exactly on the target. A rise below 0.1 shows the target at once; a lower target shows at once.
// Figures are the prefix, the currency sign and two decimals with a comma ("1,05").
// Content: {"type":"FloatNumAttr", "prestr":"+"} on an object with a Text.
// Main thread only.
#pragma once
#include <string>

#include "gameplay/CountingLabel.h"

class FloatNumAttr : public CountingLabel<float> {
 public:
  // Balance setters and dialogs: count toward `num` (a rise below 0.1 has no step: it shows at once).
  void SetTarget(float num);
  // Shows prefix + currency sign + `r` with two decimals and a comma.
  void SetText(float r) override;

  // The currency sign before money figures ("$" in English, none in Indonesian). Money labels of the
  // balance box use it too.
  static std::string CurrencySign();
  // `v` with exactly `decimals` decimals and a comma, rounded half away from zero on the float's own
  // shortest decimal form (so 0.005f reads "0,01" as a player expects), whatever the process locale.
  static std::string FixedDecimals(float v, int decimals);

  void Update() override;
};

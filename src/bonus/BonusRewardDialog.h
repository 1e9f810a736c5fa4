// BonusRewardDialog: how the bonus screens pay a reward through the shared reward dialog, and the
// number format of the wheel's gold labels.
#pragma once
#include <functional>
#include <string>

namespace bonus {

// The wheel's spin box: shows the reward dialog for `amount` gold (isMoney false) or cash, already owed
// under `owedName`; the dialog pays it when closed and then runs `action`.
void ShowRewardDialog(bool isMoney, float amount, std::function<void()> action, const std::string& owedName);

// A gold amount as the wheel and its result dialog show it: a whole number with "." between groups
// of three ("3.500").
std::string FormatIndNum_2(float value);

}  // namespace bonus

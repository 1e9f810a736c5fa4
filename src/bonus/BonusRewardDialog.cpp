#include "bonus/BonusRewardDialog.h"

#include <cmath>

#include "engine/core/Log.h"
#include "foundation/GameTools.h"
#include "state/GameManager.h"

namespace bonus {

void ShowRewardDialog(bool isMoney, float amount, std::function<void()> action) {
  // The shared reward dialog is not in this build yet: the reward is banked at once so nothing is lost.
  engine::Log::Info("bonus: reward dialog not available; " + GameTools::FormatIndFloat(amount) + " banked directly");
  if (isMoney)
    GameManager::SetMoney(GameManager::Money() + amount);
  else
    GameManager::SetGold(GameManager::Gold() + static_cast<int>(std::trunc(amount)));
  if (action) action();
}

std::string FormatIndNum_2(float value) { return GameTools::FormatIndNum(value); }

}  // namespace bonus

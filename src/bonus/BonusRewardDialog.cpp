#include "bonus/BonusRewardDialog.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "foundation/GameTools.h"
#include "rewards/GetRewardLayer.h"
#include "state/Wallet.h"
#include "ui/DialogLayerManager.h"

namespace bonus {

void ShowRewardDialog(bool isMoney, float amount, std::function<void()> action, const std::string& owedName) {
  DialogLayerManager* dlm = DialogLayerManager::intance.Get();
  engine::GameObject* dlg = dlm ? dlm->CreateLayerByName("GetRewardLayer") : nullptr;
  if (GetRewardLayer* layer = dlg ? dlg->GetComponent<GetRewardLayer>() : nullptr) {
    layer->Init(isMoney, amount, std::move(action), owedName);
    return;
  }
  // No reward dialog to show it: the reward is banked at once so nothing is lost.
  engine::Log::Error("bonus: no \"GetRewardLayer\" dialog; " + GameTools::FormatIndFloat(amount) + " banked directly");
  Wallet::PayOwed(owedName, owedName);
  if (action) action();
}

std::string FormatIndNum_2(float value) { return GameTools::FormatIndNum(value); }

}  // namespace bonus

#include "gameplay/PlayScreenServices.h"

#include "engine/core/GameObject.h"
#include "shell/GeneralFunction.h"
#include "state/OutOfPowerLayer.h"
#include "state/OutOfTimesLayer.h"
#include "state/PowerTimeManager.h"
#include "ui/LanguageManager.h"

namespace playscreen {

void RedeemTips(bool show) {
  if (GeneralFunction* g = GeneralFunction::intance.Get()) g->RedeemTipsShowStatus(show);
}

void PowerPanel(bool show) {
  if (GeneralFunction* g = GeneralFunction::intance.Get()) g->HideOrShowPowerPanel(show);
}

void ShowTopPanel() {
  if (GeneralFunction* g = GeneralFunction::intance.Get())
    if (engine::GameObject* top = g->TopPanel()) top->SetActive(true);
}

void RedrawEnergy() {
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
}

void InitOutOfPower(engine::GameObject* dialog) {
  if (dialog)
    if (OutOfPowerLayer* l = dialog->GetComponentInChildren<OutOfPowerLayer>(true)) l->Init(1);
}

bool SetOutOfTimesOk(engine::GameObject* dialog, std::function<void()> ok) {
  if (dialog)
    if (OutOfTimesLayer* l = dialog->GetComponentInChildren<OutOfTimesLayer>(true)) {
      l->clickOkCallBack = std::move(ok);
      return true;
    }
  return false;
}

void EnsureTexts() {
  if (LanguageManager* l = LanguageManager::Instance()) l->Setup();
}

std::string CurrencySign() { return LanguageManager::GetHB(); }

}  // namespace playscreen

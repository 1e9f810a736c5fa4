#include "gameplay/PlayScreenServices.h"

#include "engine/core/GameObject.h"
#include "gameplay/OutOfPowerLayer.h"
#include "gameplay/OutOfTimesLayer.h"
#include "state/GameHooks.h"
#include "state/PowerTimeManager.h"
#include "ui/LanguageManager.h"

namespace playscreen {

// The top bar is the shell's, above this folder: reached through GameHooks::topBar.
void RedeemTips(bool show) {
  if (GameHooks::topBar->RedeemTipsShowStatus) GameHooks::topBar->RedeemTipsShowStatus(show);
}

void PowerPanel(bool show) {
  if (GameHooks::topBar->HideOrShowPowerPanel) GameHooks::topBar->HideOrShowPowerPanel(show);
}

void ShowTopPanel() {
  if (GameHooks::topBar->TopPanel)
    if (engine::GameObject* top = GameHooks::topBar->TopPanel()) top->SetActive(true);
}

void RedrawEnergy() {
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
}

void InitOutOfPower(engine::GameObject* dialog) {
  if (dialog)
    if (OutOfPowerLayer* l = dialog->GetComponentInChildren<OutOfPowerLayer>(true)) l->Init(1);
}

bool SetOutOfTimesOk(engine::GameObject* dialog, std::function<void()> ok) {
  // The action is moved only once the component is found; on false it is dropped and will never
  // run.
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

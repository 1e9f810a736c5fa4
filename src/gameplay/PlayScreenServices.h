// PlayScreenServices: the few calls the game scene makes into the persistent shell (top bar, energy
// widget and dialogs, currency sign), gathered in one place.
//
// Called by GamePlayManager, LevelFaildLayer and GameOverLayer. Each call is skipped when the service
// does not exist in this run (no shell in a test scene, a dialog without its component). Main thread.
#pragma once
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace playscreen {

// The top bar's cash-out tips (GeneralFunction::RedeemTipsShowStatus).
void RedeemTips(bool show);
// The top bar's energy panel (GeneralFunction::HideOrShowPowerPanel).
void PowerPanel(bool show);
// The top bar itself (the shell's "TopPanel"), shown when the game scene starts.
void ShowTopPanel();
// Redraws the energy figure (PowerTimeManager::UpdatePlayerPowerDisplay).
void RedrawEnergy();
// The "OutOfPower" dialog opened for an empty energy at a stage set-up: its Init(1).
void InitOutOfPower(engine::GameObject* dialog);
// The "OutOfTimesLayer" dialog: sets its OK action. False when the dialog has no such component.
bool SetOutOfTimesOk(engine::GameObject* dialog, std::function<void()> ok);
// The game scene's start: the text table its labels and dialogs read (loaded once; the loading scene
// normally has loaded it already).
void EnsureTexts();
// The currency sign of the current language ("$" in English, none in Indonesian).
std::string CurrencySign();

}  // namespace playscreen

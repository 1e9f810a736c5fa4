// GetRewardLayer: the "you got it" dialog that pays a won amount of gold or money with an icon flight.
//
// Opened by name ("GetRewardLayer") through the dialog layer manager by the floating box after its video
// pays, and by the lucky wheel's bonus box; the opener calls Init right after creating it. Its two buttons
// ("Bg/btn_cool" and "Bg/btn_close") both collect. The payout starts once, whichever button is tapped and
// however often: the reward icons fly from the shown icon to the top bar (the BalancePanel found in the
// shell), the balance rises when the first lands, then the opener's callback runs. The dialog is gone at
// once, so the kind, amount and callback are captured when the flight starts. Main thread only.
//
// Content: {"type":"GetRewardLayer"} on a dialog with the children "Bg/text_amount" (Text), "Bg/icon_token",
// "Bg/icon_money", "Bg/btn_cool" and "Bg/btn_close" (Buttons).
#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class UIText;
class GameObject;
}  // namespace engine

class GetRewardLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> text_amount;
  bool isMoney = false;
  float amount = 0;
  bool addReward = false;          // true once the payout has started
  std::function<void()> callback;  // run after the payout landed; may be empty
  std::string owed;                // the owed reward this dialog pays

  // The opener: what is won, already recorded as owed under `owedName` (Wallet::Owe) in the commit that
  // spent its allowance; the landing pays it. Money is shown with two decimals, gold as a whole number
  // with "." groups.
  void Init(bool isMoney, float amount, std::function<void()> action, const std::string& owedName);
  // Both buttons (and the back key): starts the payout once and closes the dialog.
  void OnClickClose();
  void CloseLayer() override { OnClickClose(); }

  void Awake() override;

 private:
  engine::Ref<engine::GameObject> icon_token;
  engine::Ref<engine::GameObject> icon_money;
};

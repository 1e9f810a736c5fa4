// AdJoeRewardLayer: announces and pays an offerwall reward the native SDK reported. Rewards are energy
// (they may take it above its usual maximum) and are paid when the dialog opens, whether or not the
// player taps "Bg/btn_get" (which closes it). Opened by name ("AdJoeRewardLayer") by the start-up's
// offerwall handler (OnAdJoeReward), which parses the SDK's value with ParseReward first: only a whole
// positive decimal up to kMaxReward is paid; anything else is logged and ignored. Main thread only.
#pragma once
#include <optional>
#include <string>

#include "ui/DialogLayerManager.h"

class AdJoeRewardLayer : public LayerBase {
 public:
  static constexpr int kMaxReward = 10000;  // far above any offer; a bigger figure is a broken message

  // Shows "+count" and pays `count` energy (stored and displayed), then refreshes the energy widget.
  void InitReward(int count);
  void OnClickGet();
  void Awake() override;

  // The reward value of the SDK's message: digits only (no sign, space or fraction), 1..kMaxReward.
  static std::optional<int> ParseReward(const std::string& value);
  // The native SDK's offerwall reward message: parses it, then opens the dialog and pays.
  static void OnAdJoeReward(const std::string& value, int tag);

 private:
  bool paid_ = false;  // InitReward ran: a second reward gets a dialog of its own
};

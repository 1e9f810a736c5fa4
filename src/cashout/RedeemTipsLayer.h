// RedeemTipsLayer: the confirmation of a successful cash-out, opened by name ("RedeemTipsLayer") by
// RedeemConfig::SetRedeemSuccess. "Bg/Btn_Ok" closes it; its texts are its layout's. Main thread only.
#pragma once
#include "ui/DialogLayerManager.h"

class RedeemTipsLayer : public LayerBase {
 public:
  void Awake() override;
};

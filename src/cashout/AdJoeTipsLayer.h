// AdJoeTipsLayer: the offerwall's entry dialog, opened by name ("AdJoeTipsLayer") by the home screen's
// and the game menu's offerwall button. "Bg/btn_go" opens the offerwall when the native SDK has it
// ready (else the toast "Belum siap" and the dialog stays); "Bg/btn_close" closes. Main thread only.
#pragma once
#include "ui/DialogLayerManager.h"

class AdJoeTipsLayer : public LayerBase {
 public:
  void OnClickAdjoe();
  void OnClickClose();
  void Awake() override;
};

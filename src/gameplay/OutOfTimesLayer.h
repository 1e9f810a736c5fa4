// OutOfTimesLayer: the dialog shown when the player has no energy and no energy videos left today.
//
// Opened by name ("OutOfTimesLayer") by the home screen's Play button, the add-energy button and the play
// session when an attempt fails or a level ends without energy. The opener may set clickOkCallBack (the
// play session sets its go-home action); the OK button plays the click, runs it and closes the dialog.
// Main thread only.
//
// Content: {"type":"OutOfTimesLayer", "btnOk":{"path":"./Bg/btnOk"}, "btnClose":{"path":"./Bg/btnClose"}}
#pragma once
#include <functional>

#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class Button;
}  // namespace engine

class OutOfTimesLayer : public LayerBase {
 public:
  std::function<void()> clickOkCallBack;  // may be empty
  engine::Ref<engine::Button> btnOk;      // -> OnClickOk
  engine::Ref<engine::Button> btnClose;   // -> OnClickOk (closing is the same answer)

  // The OK button: click sound, clickOkCallBack when set, then the dialog closes.
  void OnClickOk();
  void CloseLayer() override { OnClickOk(); }

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

// Button: calls its onClick listeners when tapped — pressed and released over the same button.
//
// While pressed it shows its transition on the target graphic (by default the Graphic on its own
// object): "colorTint" multiplies the graphic by pressedColor (disabledColor while not interactable),
// "scale" shrinks the button's transform to pressedScale, "none" does nothing. A button is interactable
// when its own flag is set and no CanvasGroup above it says otherwise; a button that is not still
// catches the pointer (it is a raycast target) but never clicks. Game code adds listeners:
//   button->onClick.AddListener([] { ... });
// Content: {"type":"Button", "interactable":true, "transition":"colorTint"|"scale"|"none",
//           "normalColor":"#FFFFFF", "pressedColor":"#C8C8C8", "disabledColor":"#C8C8C880",
//           "pressedScale":0.92, "targetGraphic":{"path":"./Icon"}}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Graphic.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  enum class Transition { None, ColorTint, Scale };
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  Color normalColor = Color::White();
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
  float pressedScale = 0.92f;
  Ref<Graphic> targetGraphic;
  Callbacks<> onClick;

  // Interactable itself and under every canvas group above it.
  bool IsInteractable() const;
  // Runs the listeners as a tap would (when interactable).
  void Click();

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  enum class Look { Unset, Normal, Pressed, Disabled };
  void ApplyLook(Look look);

  bool pressed_ = false;
  Look look_ = Look::Unset;
  Vec2 restScale_{1, 1};
};

}  // namespace engine

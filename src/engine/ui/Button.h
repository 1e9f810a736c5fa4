// Button: calls its onClick listeners when tapped — pressed and released over the same button.
//
// While pressed it shows its transition on the target graphic (by default the Graphic on its own
// object): "colorTint" multiplies the graphic by pressedColor (disabledColor while not interactable),
// "scale" shrinks the button's transform to pressedScale, "none" does nothing. A button is interactable
// when its own flag is set and no CanvasGroup above it says otherwise; a button that is not still
// catches the pointer (it is a raycast target) but never clicks. Game code adds listeners:
//   button->onClick.AddListener([] { ... });
// A button with tapGuard (every dialog's, set by the game's dialog manager) that just appeared is guarded against taps meant for what was there before: it ignores a tap
// in its first kAppearGuard unscaled seconds and any tap of a streak that began before it appeared (a
// player tapping the play field fast as a dialog opens under the finger). Click() from code is not guarded.
// Content: {"type":"Button", "interactable":true, "tapGuard":false, "transition":"colorTint"|"scale"|"none",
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
  static constexpr double kAppearGuard = 0.4;
  bool interactable = true;
  bool tapGuard = false;  // ignore the taps of the moment it appears (above)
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
  void OnEnable() override;
  void OnDisable() override;
  // True when a press at `pressTime`, of a streak begun at `streakStart`, is one this button ignores.
  bool Guards(double pressTime, double streakStart) const;

 private:
  enum class Look { Unset, Normal, Pressed, Disabled };
  void ApplyLook(Look look);

  bool pressed_ = false;
  bool pressGuarded_ = false;  // the current press is ignored
  double shownAt_ = -1e9;      // unscaled seconds when it last became active
  Look look_ = Look::Unset;
  Vec2 restScale_{1, 1};
};

}  // namespace engine

#include "engine/ui/Button.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/ReadEnum.h"

namespace engine {

VOSTREL_COMPONENT(Button, "Button");

void Button::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "interactable", interactable);
  ctx.Read(j, "tapGuard", tapGuard);
  ReadEnum(ctx, j, "transition",
           {{"colorTint", Transition::ColorTint}, {"scale", Transition::Scale}, {"none", Transition::None}},
           transition);
  ctx.Read(j, "normalColor", normalColor);
  ctx.Read(j, "pressedColor", pressedColor);
  ctx.Read(j, "disabledColor", disabledColor);
  ctx.Read(j, "pressedScale", pressedScale);
  ctx.BindComponent(j, "targetGraphic", targetGraphic);
}

void Button::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

bool Button::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Button::Click() {
  if (IsInteractable() && isActiveAndEnabled()) onClick.Invoke();
}

void Button::OnEnable() { shownAt_ = Time::unscaledTime(); }

bool Button::Guards(double pressTime, double streakStart) const {
  return tapGuard && (pressTime - shownAt_ < kAppearGuard || streakStart < shownAt_);
}

void Button::OnPointerDown(PointerEventData& e) {
  pressGuarded_ = Guards(e.pressTime, e.streakStart);
  if (!IsInteractable() || pressGuarded_) return;
  pressed_ = true;
  ApplyLook(Look::Pressed);
}

void Button::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  ApplyLook(IsInteractable() ? Look::Normal : Look::Disabled);
}

void Button::OnPointerClick(PointerEventData&) {
  if (pressGuarded_) return;
  Click();
}

void Button::LateUpdate() {
  // Interactable may change from code or a canvas group at any time: keep the look in step.
  Look want = !IsInteractable() ? Look::Disabled : pressed_ ? Look::Pressed : Look::Normal;
  if (want != look_) ApplyLook(want);
}

// A disabled button gets no OnPointerUp, so the press ends here and the pressed look is undone.
// Unset matches no wanted look, so the first LateUpdate after re-enabling applies one afresh.
void Button::OnDisable() {
  pressed_ = false;
  if (look_ == Look::Pressed) ApplyLook(Look::Normal);
  look_ = Look::Unset;
}

void Button::ApplyLook(Look look) {
  if (look == look_) return;
  if (transition == Transition::ColorTint) {
    if (Graphic* g = targetGraphic.Get())
      g->SetStateTint(look == Look::Pressed ? pressedColor : look == Look::Disabled ? disabledColor : normalColor);
  } else if (transition == Transition::Scale) {
    Transform* t = transform();
    if (look == Look::Pressed) {
      // Saved at each press, as other code may have changed the scale: 2 becomes 1.84 with
      // pressedScale 0.92, then returns to 2. Without the equality check at the top, a repeated
      // Pressed would save 1.84 as the rest scale.
      restScale_ = t->localScale;
      t->localScale = restScale_ * pressedScale;
    } else if (look_ == Look::Pressed) {
      t->localScale = restScale_;
    }
  }
  look_ = look;
}

}  // namespace engine

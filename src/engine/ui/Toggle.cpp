/*
 * Holds an on/off value and keeps the graphic and the group in step with it. Taps and both SetIsOn
 * forms end in Set, which stores the value, has the group turn the others off, redraws and then
 * runs the listeners.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

VOSTREL_COMPONENT(Toggle, "Toggle");

void Toggle::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "isOn", isOn_);
  ctx.Read(j, "interactable", interactable);
  ctx.BindComponent(j, "graphic", graphic);
  ctx.BindComponent(j, "group", group_);
}

// Configure only fills group_ and registers nothing, so the field is emptied and the group joined
// through SetGroup, which registers this toggle and, if it starts on, turns the others off.
void Toggle::Awake() {
  if (ToggleGroup* g = group_.Get()) {
    group_ = nullptr;
    SetGroup(g);
  }
  ShowGraphic();
}

void Toggle::OnDestroy() { SetGroup(nullptr); }

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    if (isOn_) g->NotifyOn(this);
  }
}

bool Toggle::IsInteractable() const { return interactable && CanvasGroup::AllowsInteraction(gameObject()); }

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  ToggleGroup* g = group_.Get();
  if (isOn_ && g && !g->allowSwitchOff) return;  // the group needs one on
  SetIsOn(!isOn_);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  // Stored before the group is told, so listeners run by the others already read the new value.
  isOn_ = on;
  if (on)
    if (ToggleGroup* g = group_.Get()) g->NotifyOn(this);  // turns the others off (and tells them)
  ShowGraphic();
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetRendererAlpha(isOn_ ? 1.f : 0.f);
}

}  // namespace engine

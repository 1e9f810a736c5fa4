#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

VOSTREL_COMPONENT(Toggle, "Toggle");
VOSTREL_COMPONENT(ToggleGroup, "ToggleGroup");

// ---- Toggle ----

void Toggle::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "isOn", isOn_);
  ctx.Read(j, "interactable", interactable);
  ctx.BindComponent(j, "graphic", graphic);
  ctx.BindComponent(j, "group", group_);
}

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
  isOn_ = on;
  if (on)
    if (ToggleGroup* g = group_.Get()) g->NotifyOn(this);  // turns the others off (and tells them)
  ShowGraphic();
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetRendererAlpha(isOn_ ? 1.f : 0.f);
}

// ---- ToggleGroup ----

void ToggleGroup::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(t)) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  Ref<Toggle> r(t);
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& x) { return x == r || !x; }),
                 toggles_.end());
}

void ToggleGroup::NotifyOn(Toggle* on) {
  for (size_t i = 0; i < toggles_.size(); ++i) {
    Toggle* t = toggles_[i].Get();
    if (t && t != on && t->isOn()) t->SetIsOn(false);
  }
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get(); t && t->isOn()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::Start() {
  if (allowSwitchOff || AnyTogglesOn()) return;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) {
      t->SetIsOn(true);
      return;
    }
}

}  // namespace engine

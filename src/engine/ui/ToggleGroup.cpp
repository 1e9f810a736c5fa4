/*
 * Keeps a list of member toggles and switches the others off when one reports that it turned on.
 * Start picks from whatever has registered by then, in order of registration.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/ui/Toggle.h"

namespace engine {

VOSTREL_COMPONENT(ToggleGroup, "ToggleGroup");

void ToggleGroup::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(t)) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  // Handles whose toggle is already destroyed are dropped in the same pass.
  Ref<Toggle> r(t);
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& x) { return x == r || !x; }),
                 toggles_.end());
}

void ToggleGroup::NotifyOn(Toggle* on) {
  // SetIsOn runs listeners, which may join or leave the group; an index checked against the
  // current size stays valid where an iterator might not.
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

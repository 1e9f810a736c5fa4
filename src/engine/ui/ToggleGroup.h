// ToggleGroup: keeps at most one of its toggles on (a choice among options).
//
// Toggles join through their "group" field or Toggle::SetGroup. Unless allowSwitchOff, a group whose
// toggles are all off turns its first toggle on when the group wakes.
// Content: {"type":"ToggleGroup", "allowSwitchOff":false}
#pragma once
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  // The toggles that are on (at most one once the group has settled).
  std::vector<Toggle*> ActiveToggles() const;
  bool AnyTogglesOn() const;
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Start() override;

  // Toggle internals: membership and "this one turned on".
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine

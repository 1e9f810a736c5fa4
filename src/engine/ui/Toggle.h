// Toggle: an on/off switch flipped by a tap (sound and vibration settings).
//
// Its `graphic` (a check mark) is shown while on and hidden while off. In a ToggleGroup at most one
// toggle is on, and one always is unless the group allows switching off: tapping the one that is on
// then does nothing. onValueChanged runs with the new value whenever it changes, by tap or by SetIsOn;
// SetIsOnWithoutNotify changes it silently (restoring saved settings).
// Content: {"type":"Toggle", "isOn":true, "interactable":true, "graphic":{"path":"./Check"},
//           "group":{"path":"../Group"}}
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Graphic.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class ToggleGroup;

class Toggle : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  Ref<Graphic> graphic;
  Callbacks<bool> onValueChanged;

  // The current value.
  bool isOn() const { return isOn_; }
  // Changes the value; listeners run when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // The group it belongs to (null: none).
  ToggleGroup* group() const { return group_.Get(); }
  // Joins `g` (null: leaves its group).
  void SetGroup(ToggleGroup* g);
  // Interactable itself and under every canvas group above it.
  bool IsInteractable() const;

  void OnPointerClick(PointerEventData& e) override;
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace engine

// CanvasGroup: settings a UI subtree shares — its opacity, whether its widgets react, and whether it
// takes pointer hits at all.
//
// `alpha` multiplies the opacity of everything below (groups nest by multiplying); `interactable` false
// makes every widget below ignore input; `blocksRaycasts` false lets the pointer pass through the whole
// subtree to whatever lies beneath (and IsPointerOverGameObject ignores it). A disabled group has no
// effect. Fades drive it through Fadable.
// Content: {"type":"CanvasGroup", "alpha":1, "interactable":true, "blocksRaycasts":true}
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Fadable.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component, public Fadable {
 public:
  CanvasGroup() {
    AddRole(kCanvasGroup);
    AddRole(kFadable);
  }
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = a; }

  // False when an enabled group on `go` or above it is not interactable.
  static bool AllowsInteraction(const GameObject* go);

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
};

}  // namespace engine

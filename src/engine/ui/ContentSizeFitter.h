// ContentSizeFitter: sizes its rect to what it holds — its layout group's children or its text.
//
// Each axis is either left alone ("unconstrained") or set to the preferred size ("preferred"): a
// LayoutGroup's PreferredSize, or a Text's laid-out size (wrapped at the current width when only the
// height is fitted). Runs with the layout (LateUpdate of the outermost layout component, when
// anything it reads changed, and LayoutRebuilder), children before parents, so nested fitted lists add up.
// Content: {"type":"ContentSizeFitter", "horizontalFit":"unconstrained"|"preferred", "verticalFit":...}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class ContentSizeFitter : public Component {
 public:
  ContentSizeFitter() { AddRole(kSizeFitter); }
  // The first fitter of `go` (enabled or not, not destroyed), by its role; null when none.
  static ContentSizeFitter* Of(const GameObject* go);
  enum class Fit { Unconstrained, Preferred };
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::Unconstrained;

  // Sets the rect's size now.
  void Apply();

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void LateUpdate() override;

 private:
  LayoutMemo memo_;
};

}  // namespace engine

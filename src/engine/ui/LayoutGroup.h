// LayoutGroup: places the active children of a UI object in a row (HorizontalLayoutGroup) or a column
// (VerticalLayoutGroup) — reward lists, tier rows, button bars.
//
// Children keep their own sizes and are laid one after another from the start edge (left, or top),
// `spacing` apart, inside `padding`; the block of them sits within the free space as childAlignment
// says, and each child is aligned across the axis the same way. childControlWidth / childControlHeight
// make the group set that size of every child: across the axis a child fills the space inside the
// padding; along it the space is shared equally. reverseArrangement lays them from the other end.
// Children's anchors are set to the group's top-left corner. Layout runs every LateUpdate from the
// outermost layout component of a tree when anything it reads changed (LayoutMemo), and at once
// through LayoutRebuilder.
// Content: {"type":"VerticalLayoutGroup", "padding":[left,right,top,bottom] or {"left":..}, "spacing":0,
//           "childAlignment":"UpperLeft".."LowerRight", "childControlWidth":false,
//           "childControlHeight":false, "reverseArrangement":false}   (HorizontalLayoutGroup alike)
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

class RectTransform;

class LayoutGroup : public Component {
 public:
  LayoutGroup() { AddRole(kLayoutGroup); }
  // The first layout group of `go` (enabled or not, not destroyed), by its role; null when none.
  static LayoutGroup* Of(const GameObject* go);
  enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                         LowerCenter, LowerRight };
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };
  Padding padding;
  float spacing = 0;
  Alignment childAlignment = Alignment::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

  // True for a column, false for a row.
  virtual bool IsVertical() const = 0;
  // Places the children now, in the group's current rect.
  void Arrange();
  // The size that holds the children as they are: padding, children and spacing along the axis, the
  // largest child across it.
  Vec2 PreferredSize() const;

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void LateUpdate() override;

 private:
  LayoutMemo memo_;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  bool IsVertical() const override { return true; }
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  bool IsVertical() const override { return false; }
};

}  // namespace engine

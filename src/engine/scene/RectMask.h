// RectMask: clips what its object and its UI subtree draw to its rect (a scroll view's viewport).
//
// Pointer hits outside the rect miss everything below it too. Nested masks intersect. The clip is the
// screen-aligned box around the rect, so a rotated mask clips to its bounding box.
// Content: {"type":"RectMask"}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectMask : public Component {
 public:
  RectMask() { AddRole(kRectMask); }
  // The mask's rect in output pixels, given its object's local -> pixels matrix.
  Rect PixelRect(const Affine& localToScreen) const;
  // True when the point (in its object's local space) lies inside the rect.
  bool ContainsLocal(Vec2 local) const;

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
};

}  // namespace engine

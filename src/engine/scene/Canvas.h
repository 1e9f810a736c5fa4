// Canvas: the root of a UI tree, drawn after the world over the whole reference screen.
//
// Its RectTransform is kept at the reference resolution (720x1280 by default), centred, so its children
// lay out in canvas units with the origin at the screen's centre. "camera" canvases draw before
// "overlay" ones; within each kind lower sortingOrder first, then tree order. A canvas nested inside
// another is only a group of its parent's tree, unless it has overrideSorting: then it is drawn and hit
// as a canvas of its own, in its own sortingOrder, over the whole screen (a dialog layer of one template
// above the top bar of another), and its parent's pass leaves it out. The canvas must be on a UI object
// (one with a "rect").
// Content: {"type":"Canvas", "sortingOrder":0, "overrideSorting":false, "renderMode":"camera"|"overlay",
//           "referenceResolution":[720,1280]}
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

class Canvas : public Component {
 public:
  Canvas() { AddRole(kCanvas); }
  enum class RenderMode { Camera, Overlay };
  int sortingOrder = 0;
  bool overrideSorting = false;  // nested: drawn as its own canvas, not as part of the parent's tree
  RenderMode renderMode = RenderMode::Camera;
  Vec2 referenceResolution{720, 1280};

  // Canvas units -> output pixels: the reference resolution fitted into the screen's viewport.
  Affine ScreenMatrix() const;
  // Screen pixels -> this canvas's units.
  Vec2 ScreenToCanvas(Vec2 px) const;
  // Output pixels per canvas unit.
  float PixelsPerUnit() const;
  // Keeps the RectTransform at the reference resolution (the pass and raycasts call it).
  void ApplyScreenRect();
  // True when no enabled canvas is above this one in the tree, or it overrides the sorting.
  bool IsRoot() const;
  // The parent canvas's pass skips `t` and its children (an enabled canvas that overrides the sorting).
  static bool DrawsApart(const Transform* t);

  // The enabled root canvases on active objects, bottom first (draw order), their rects applied.
  static void CollectSorted(std::vector<Canvas*>& out);

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

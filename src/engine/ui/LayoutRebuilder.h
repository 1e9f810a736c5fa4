// LayoutRebuilder: runs the layout of a UI subtree now, rather than at the end of the frame — for code
// that fills a list and must read the sizes and positions at once (to scroll to an item).
//
// Groups place their children first (so controlled sizes are known), then fitters size their rects
// from the leaves up, then groups place their children again with the final sizes.
#pragma once

namespace engine {

class RectTransform;

class LayoutRebuilder {
 public:
  // Lays out `rt` and everything active below it.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // True when no layout component (group or fitter) sits above `rt`: layout starts from here.
  static bool IsLayoutRoot(const RectTransform* rt);
};

}  // namespace engine

// LayoutRebuilder: runs the layout of a UI subtree now, rather than at the end of the frame — for code
// that fills a list and must read the sizes and positions at once (to scroll to an item).
//
// Groups place their children first (so controlled sizes are known), then fitters size their rects
// from the leaves up, then groups place their children again with the final sizes.
//
// LayoutMemo: the end-of-frame pass of one layout root, run only when it could change something. It
// keeps every value the pass reads (the tree's shape and active objects, each rect's anchors, pivot,
// size and position, the root's size, the groups' and fitters' settings, a fitted text's string, style
// and renderer) as they were after the last pass, and whether that pass changed any of them. A pass
// that changed nothing, over inputs that are still the same, would change nothing again: it is skipped.
// Any difference, or a pass that moved something (floats that settle over a few passes), runs it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class RectTransform;

class LayoutRebuilder {
 public:
  // Lays out `rt` and everything active below it.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // True when no layout component (group or fitter) sits above `rt`: layout starts from here.
  static bool IsLayoutRoot(const RectTransform* rt);
};

class LayoutMemo {
 public:
  // ForceRebuildLayoutImmediate(rt), unless the memo shows it would change nothing. True when it ran.
  bool Rebuild(RectTransform* rt);

  // The values the pass over `rt` reads, flattened; texts by address (compared by content).
  struct Inputs {
    std::vector<uint64_t> words;
    std::vector<const std::string*> texts;
  };
  static void Collect(RectTransform* rt, Inputs& out);

 private:
  bool Same(const Inputs& now) const;
  void Keep(const Inputs& now);

  std::vector<uint64_t> words_;
  std::vector<std::string> texts_;
  bool kept_ = false;     // words_/texts_ hold the state after a pass
  bool settled_ = false;  // and that pass changed none of it
  Inputs scratch_, after_;
};

}  // namespace engine

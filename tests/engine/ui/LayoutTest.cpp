// Layout: anchors and pivots under a parent that changes size, row and column groups with padding,
// spacing, alignment and controlled sizes, content size fitters, and rebuilding at once.
#include <gtest/gtest.h>

#include "engine/scene/UIText.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

// Builds small UI trees from JSON, has them laid out and compares the resulting rects with numbers
// worked out by hand. CanvasRect reads a rect in canvas units, origin at the centre and y upwards,
// and RectNear compares it within a small tolerance. Anchored rects can be read straight after a
// size change, while group and fitter results need a frame or a forced rebuild first.
class UILayout : public UiWorld {};

// The rect of `rt` in its canvas (min corner and size), from its world corners.
Rect CanvasRect(RectTransform* rt) {
  Vec2 c[4];
  rt->GetWorldCorners(c);
  // Corner 0 is the minimum and corner 2 the one diagonally opposite, so their difference is the
  // size; this holds for unrotated rects.
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

::testing::AssertionResult RectNear(Rect got, Rect want) {
  // True when the two values differ by more than the tolerance, so one true result fails the
  // match.
  auto d = [](float a, float b) { return std::fabs(a - b) > 1e-3f; };
  if (d(got.x, want.x) || d(got.y, want.y) || d(got.w, want.w) || d(got.h, want.h))
    return ::testing::AssertionFailure() << "rect (" << got.x << "," << got.y << " " << got.w << "x" << got.h
                                         << ") want (" << want.x << "," << want.y << " " << want.w << "x" << want.h
                                         << ")";
  return ::testing::AssertionSuccess();
}

json Child(const std::string& name, json rect) { return {{"name", name}, {"rect", rect}}; }

}  // namespace

TEST_F(UILayout, AnchoredChildrenFollowTheirParentsSize) {
  // Where the anchors span the parent, size is added to the parent's: Fill in 400x300 is 400-20 by
  // 300-20, min corner (-190, -140). With a point anchor, size is the size itself: TopRight's
  // pivot lies at (200-5, 150-5), its min corner at (145, 115).
  json kids = {
      Child("Fill", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {-20, -20}}}),
      Child("TopRight", {{"anchor", {1, 1}}, {"pivot", {1, 1}}, {"size", {50, 30}}, {"pos", {-5, -5}}}),
      Child("BottomBar", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0.5, 0}}, {"size", {0, 40}}}),
      Child("Centre", {{"size", {10, 10}}, {"pos", {3, 4}}}),
  };
  Build(CanvasNode({UiNode("Panel", {0, 0}, {400, 300}, json::array(), kids)}));
  auto* panel = Find("Canvas/Panel")->rectTransform();
  struct Case {
    Vec2 parentSize;
    const char* child;
    Rect want;
  };
  const Case cases[] = {
      {{400, 300}, "Fill", {-190, -140, 380, 280}},  {{400, 300}, "TopRight", {145, 115, 50, 30}},
      {{400, 300}, "BottomBar", {-200, -150, 400, 40}}, {{400, 300}, "Centre", {-2, -1, 10, 10}},
      {{600, 100}, "Fill", {-290, -40, 580, 80}},    {{600, 100}, "TopRight", {245, 15, 50, 30}},
      {{600, 100}, "BottomBar", {-300, -50, 600, 40}}, {{600, 100}, "Centre", {-2, -1, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.child << " in " << c.parentSize.x << "x" << c.parentSize.y);
    // No frame is stepped here: anchors are resolved when the corners are read.
    panel->sizeDelta = c.parentSize;
    EXPECT_TRUE(RectNear(CanvasRect(Find(std::string("Canvas/Panel/") + c.child)->rectTransform()), c.want));
  }
}

TEST_F(UILayout, ColumnsAndRowsPlaceTheirChildren) {
  struct Case {
    const char* what;
    const char* type;
    json group;
    Rect want[3];  // the three children's rects in a 300x400 group centred at the origin
  };
  // The group spans x -150..150 and y -200..200; padding runs left, right, top, bottom. First
  // column: A's top is 200-20 = 180, its bottom 130, and B's bottom 130-5-60 = 65. Centred column:
  // 50+60+70 plus two gaps of 10 is 200, so it starts at y 100. Row from the right: 100+80+60+2*5
  // = 250, so it starts at x 150-250 = -100.
  const Case cases[] = {
      {"column from the top-left with padding and spacing",
       "VerticalLayoutGroup",
       {{"padding", {10, 0, 20, 0}}, {"spacing", 5}},
       {{-140, 130, 100, 50}, {-140, 65, 80, 60}, {-140, -10, 60, 70}}},
      {"column centred both ways",
       "VerticalLayoutGroup",
       {{"spacing", 10}, {"childAlignment", "MiddleCenter"}},
       {{-50, 50, 100, 50}, {-40, -20, 80, 60}, {-30, -100, 60, 70}}},
      {"column that sets the children's widths",
       "VerticalLayoutGroup",
       {{"padding", 10}, {"childControlWidth", true}},
       {{-140, 140, 280, 50}, {-140, 80, 280, 60}, {-140, 10, 280, 70}}},
      {"row from the right, bottom-aligned",
       "HorizontalLayoutGroup",
       {{"spacing", 5}, {"childAlignment", "LowerRight"}},
       {{-100, -200, 100, 50}, {5, -200, 80, 60}, {90, -200, 60, 70}}},
      {"row shared equally, reversed",
       "HorizontalLayoutGroup",
       {{"childControlWidth", true}, {"childControlHeight", true}, {"reverseArrangement", true}},
       {{50, -200, 100, 400}, {-50, -200, 100, 400}, {-150, -200, 100, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.world->ClearScene();
    json group = c.group;
    group["type"] = c.type;
    json kids = {Child("A", {{"size", {100, 50}}}), Child("B", {{"size", {80, 60}}}),
                 Child("Hidden", {{"size", {500, 500}}}), Child("C", {{"size", {60, 70}}})};
    // Hidden sits between B and C, so if it took a place, or even a spacing, C's rect would be
    // off.
    kids[2]["active"] = false;  // inactive children take no place
    Build(CanvasNode({UiNode("Group", {0, 0}, {300, 400}, {group}, kids)}));
    h.Step();  // laid out in LateUpdate
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(names[i]);
      EXPECT_TRUE(RectNear(CanvasRect(Find(std::string("Canvas/Group/") + names[i])->rectTransform()), c.want[i]));
    }
  }
}

TEST_F(UILayout, FittersGrowWithTheirListsAndNestedListsAddUp) {
  // A list whose rows are lists themselves; both fit their height.
  auto row = [](const std::string& name, int items) {
    json kids = json::array();
    for (int i = 0; i < items; ++i) kids.push_back(Child("Item" + std::to_string(i), {{"size", {200, 30}}}));
    return json{{"name", name},
                {"rect", {{"size", {200, 0}}}},
                {"components",
                 {{{"type", "VerticalLayoutGroup"}, {"spacing", 2}}, {{"type", "ContentSizeFitter"}, {"verticalFit", "preferred"}}}},
                {"children", kids}};
  };
  // Anchor and pivot are both at the top, so the list keeps its top edge at y 640 and grows
  // downwards. The heights start at 0 and come from the fitters.
  json list = {{"name", "List"},
               {"rect", {{"anchor", {0.5, 1}}, {"pivot", {0.5, 1}}, {"size", {300, 0}}}},
               {"components",
                {{{"type", "VerticalLayoutGroup"}, {"padding", {0, 0, 10, 10}}, {"spacing", 4}},
                 {{"type", "ContentSizeFitter"}, {"verticalFit", "preferred"}}}},
               {"children", {row("R0", 1), row("R1", 3)}}};
  Build(CanvasNode({list}));
  auto* rt = Find("Canvas/List")->rectTransform();
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);  // no frame needed
  // Rows: 30 and 3*30+2*2 = 94; list: 10 + 30 + 4 + 94 + 10.
  EXPECT_NEAR(Find("Canvas/List/R1")->rectTransform()->RectSize().y, 94, 1e-3);
  EXPECT_NEAR(rt->RectSize().y, 148, 1e-3);
  // Item2 is the last item, so its bottom is also R1's bottom.
  EXPECT_TRUE(RectNear(CanvasRect(Find("Canvas/List/R1/Item2")->rectTransform()), {-150, 640 - 10 - 30 - 4 - 94, 200, 30}));

  // A row added at run time is laid out by the next frame.
  Content::BuildNode(row("R2", 2), Find("Canvas/List")->transform(), "inline");
  h.Step();
  // R2 is 2*30+2 = 62 high, and one more spacing of 4 goes before it.
  EXPECT_NEAR(rt->RectSize().y, 148 + 4 + 62, 1e-3);
}

namespace {
// Based on DrawWorld because the test measures text through its graphics.
class UILayoutText : public DrawWorld {};
}  // namespace

TEST_F(UILayoutText, AFitterSizesALabelToItsText) {
  json label = {{"name", "Label"},
                {"rect", {{"size", {10, 10}}}},
                {"components",
                 {{{"type", "Text"}, {"text", "Rp 25.000"}, {"fontSize", 40}},
                  {{"type", "ContentSizeFitter"}, {"horizontalFit", "preferred"}, {"verticalFit", "preferred"}}}}};
  Build(CanvasNode({label}));
  h.Step();
  auto* text = Get<UIText>("Canvas/Label");
  Vec2 want = graphics->text().Measure("Rp 25.000", text->Style(0));
  // Makes sure the text has a real width, well away from the label's authored 10, before the sizes
  // are compared.
  ASSERT_GT(want.x, 100);
  Vec2 got = Find("Canvas/Label")->rectTransform()->RectSize();
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  text->text = "Rp 1.250.000";
  h.Step();
  EXPECT_GT(Find("Canvas/Label")->rectTransform()->RectSize().x, got.x) << "grows with its text";
}

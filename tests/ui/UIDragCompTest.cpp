// Carousel: the selection follows the item nearest to the centre, items shrink with distance (65% from
// half a screen away), and the strip stops a quarter screen past the centre at either end.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "shell/ShellTestKit.h"
#include "ui/UIDragComp.h"

using namespace shelltest;

namespace {

// Three items 200 units apart, with A on the centre at x = 0. The drag component sits on a
// transparent catcher beside the strip, not on the strip itself, and reaches the strip, the centre
// and the items through path references.
class Carousel : public ShellWorld {
 protected:
  Carousel() {
    auto item = [](const std::string& n, float x) {
      return Ui(n, {{{"type", "Image"}}}, json::array(), {{"pos", {x, 0}}, {"size", {150, 150}}});
    };
    root = Build(Ui("Canvas", {{{"type", "Canvas"}}},
                    {Ui("Center", json::array(), json::array(), {{"size", {10, 10}}}),
                     Ui("Strip", json::array(), {item("A", 0), item("B", 200), item("C", 400)},
                        {{"size", {720, 200}}}),
                     Ui("Catcher",
                        {{{"type", "Image"}, {"color", "#00000000"}},
                         {{"type", "UIDragComp"},
                          {"contant", {{"path", "~/Strip"}}},
                          {"center", {{"path", "~/Center"}}},
                          {"objs", {{{"path", "~/Strip/A"}}, {{"path", "~/Strip/B"}}, {{"path", "~/Strip/C"}}}}}},
                        json::array(), {{"size", {720, 400}}})}));
    drag = root->Find("Catcher")->GetComponent<UIDragComp>();
  }
  // World position, so it changes as the strip moves although each item keeps its local x of 0,
  // 200 or 400.
  float X(const std::string& n) { return root->transform()->Find("Strip/" + n)->position().x; }
  float Scale(const std::string& n) { return root->transform()->Find("Strip/" + n)->localScale.x; }
  // An empty name stands for no selection, so a missing one shows up as a failed comparison and
  // not as a null dereference.
  std::string Selected() { return drag->select() ? drag->select()->gameObject()->name() : ""; }

  engine::GameObject* root = nullptr;
  UIDragComp* drag = nullptr;
};

// No frame is stepped and nothing is dragged before these checks, so the component must have
// worked out its ends and selection while the scene was built.
TEST_F(Carousel, AtCreationTheEndsAndTheSelectionAreKnown) {
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->leftTrans->gameObject()->name(), "A");
  EXPECT_EQ(drag->rightTrans->gameObject()->name(), "C");
  EXPECT_EQ(Selected(), "A");
  EXPECT_EQ(drag->selcetIndex(), 0);
  EXPECT_EQ(drag->objCount(), 3);
}

TEST_F(Carousel, DraggingSelectsTheNearestItemAndScalesByDistance) {
  // Moves A, B and C to -200, 0 and 200. A and C are then equally far from the centre and share
  // the scale 1 - 0.35 * 200 / 360, about 0.806.
  drag->DragBy(-200);
  EXPECT_FLOAT_EQ(X("B"), 0);
  EXPECT_EQ(Selected(), "B");
  EXPECT_EQ(drag->selcetIndex(), 1);
  EXPECT_FLOAT_EQ(Scale("B"), 1.0f);
  // 200 units away, half a screen is 360: 1 - 0.35 * 200 / 360.
  EXPECT_NEAR(Scale("A"), 1.0f - 0.35f * 200 / 360, 1e-5);
  EXPECT_NEAR(Scale("C"), 1.0f - 0.35f * 200 / 360, 1e-5);
  drag->DragBy(200);
  // Without the lower limit the formula would give 1 - 0.35 * 400 / 360, about 0.61.
  EXPECT_FLOAT_EQ(Scale("C"), 0.65f);  // 400 away: past half a screen
  EXPECT_EQ(Selected(), "A");
}

// A drag that goes too far is cut to the limit, not refused: 500 moves A only to 180, and a
// further 50 moves nothing. From there C is at 580, so -2000 is cut to a move of -760, which
// leaves C at -180.
TEST_F(Carousel, TheStripStopsAQuarterScreenPastTheCentreAtEitherEnd) {
  drag->DragBy(500);
  EXPECT_FLOAT_EQ(X("A"), 180);  // left-most item at centre + 720 / 4
  drag->DragBy(50);
  EXPECT_FLOAT_EQ(X("A"), 180);
  drag->DragBy(-2000);
  EXPECT_FLOAT_EQ(X("C"), -180);  // right-most item at centre - 720 / 4
  EXPECT_EQ(Selected(), "C");
}

TEST_F(Carousel, ARealDragMovesTheStripWithThePointer) {
  InstallInput();
  engine::Input::InjectPointerDownCanvas({0, 0});
  h.Step();
  // Ten moves of 15 units, a frame each, so that the drag passes through the event system as a
  // moving pointer would.
  for (int i = 1; i <= 10; ++i) {
    engine::Input::InjectPointerMoveCanvas({-15.0f * i, 0});
    h.Step();
  }
  engine::Input::InjectPointerUpCanvas({-150, 0});
  h.Step();
  // The range lets the strip trail the pointer by less than 50 units but never overrun its 150.
  EXPECT_LT(X("A"), -100);
  EXPECT_GE(X("A"), -150);
  EXPECT_LT(Scale("A"), 1.0f);
}

}  // namespace

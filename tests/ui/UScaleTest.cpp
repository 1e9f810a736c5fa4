// Press effect: 95% while the pointer is down on the object, full size once it goes up.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "shell/ShellTestKit.h"
#include "ui/UScale.h"

using namespace shelltest;

namespace {

class UScaleTest : public ShellWorld {};

TEST_F(UScaleTest, ShrinksWhilePressedAndRestoresOnRelease) {
  InstallInput();
  engine::GameObject* btn = Build(Ui("Canvas", {{{"type", "Canvas"}}},
                                     {Ui("Btn", {{{"type", "Image"}}, {{"type", "UScale"}}}, json::array(),
                                         {{"size", {200, 200}}})}))
                                ->Find("Btn");
  engine::Input::InjectPointerDownCanvas({10, 10});
  h.Step();
  EXPECT_FLOAT_EQ(btn->transform()->localScale.x, 0.95f);
  EXPECT_FLOAT_EQ(btn->transform()->localScale.y, 0.95f);
  engine::Input::InjectPointerUpCanvas({10, 10});
  h.Step();
  EXPECT_FLOAT_EQ(btn->transform()->localScale.x, 1.0f);
  // A press elsewhere leaves it alone.
  engine::Input::InjectPointerDownCanvas({300, 500});
  h.Step();
  EXPECT_FLOAT_EQ(btn->transform()->localScale.x, 1.0f);
  engine::Input::InjectPointerUpCanvas({300, 500});
  h.Step();
}

}  // namespace

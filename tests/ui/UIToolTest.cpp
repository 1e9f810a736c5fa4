// UI helpers: SetActive only on a change, BindClick only where a button is, DelayShow in real time,
// ShowUI by name and by dialog class, and the path finders and transform edits of TransformExt.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "shell/ShellTestKit.h"
#include "ui/DialogLayerManager.h"
#include "ui/UITool.h"

using namespace shelltest;

namespace {

// Counts enable/disable transitions of its object.
class EnableProbe : public engine::Component {
 public:
  int enables = 0, disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// An empty layer, registered under its own class name so that a template can create it by type and
// the templated ShowUI can find it by class.
class ProbeLayer : public LayerBase {};
VOSTREL_COMPONENT(ProbeLayer, "ProbeLayer");

// Three siblings for the three cases: a text, an image with a button and an image without one.
// Play and Plain lie 200 below and above the centre, so a tap at either spot reaches only that
// one.
class UIToolTest : public ShellWorld {
 protected:
  UIToolTest() {
    root = Build(Ui("Canvas", {{{"type", "Canvas"}}},
                    {Ui("Panel", json::array(),
                        {Ui("Title", {{{"type", "Text"}, {"text", "Level:3"}}}),
                         Ui("Play", {{{"type", "Image"}}, {{"type", "Button"}}}, json::array(),
                            {{"pos", {0, -200}}, {"size", {200, 100}}}),
                         Ui("Plain", {{{"type", "Image"}}}, json::array(), {{"pos", {0, 200}}, {"size", {200, 100}}})})}));
    panel = root->transform()->Find("Panel");
  }
  engine::GameObject* root = nullptr;
  engine::Transform* panel = nullptr;
};

TEST_F(UIToolTest, SetActiveTouchesTheObjectOnlyWhenItsStateDiffers) {
  engine::GameObject* title = panel->Find("Title")->gameObject();
  auto* probe = title->AddComponent<EnableProbe>();
  // Cleared so that an enable raised by adding the probe to an active object is not counted as one
  // from SetActive.
  probe->enables = 0;
  UITool::SetActive(title, true);  // already active
  EXPECT_EQ(probe->enables, 0);
  EXPECT_EQ(probe->disables, 0);
  UITool::SetActive(title->transform(), false);
  // The second call finds the object already inactive and must not reach it, which keeps the count
  // at 1.
  UITool::SetActive(title->transform(), false);
  EXPECT_EQ(probe->disables, 1);
  EXPECT_FALSE(title->activeSelf());
  // The null in the middle is skipped without ending the loop or crashing, and Title before it is
  // enabled once.
  UITool::SetActive(std::vector<engine::Transform*>{title->transform(), nullptr, panel->Find("Plain")}, true);
  EXPECT_EQ(probe->enables, 1);
  EXPECT_TRUE(title->activeSelf());
  // The casts give the null a type, which a bare nullptr lacks, so that the overload can be
  // chosen.
  UITool::SetActive(static_cast<engine::GameObject*>(nullptr), true);  // ignored
  UITool::SetActive(static_cast<engine::Button*>(nullptr), false);
}

TEST_F(UIToolTest, BindClickAddsToTheButtonAndIgnoresObjectsWithout) {
  InstallInput();
  int play = 0, plain = 0;
  UITool::BindClick(panel->Find("Play"), [&] { ++play; });
  // Binding to an object without a button neither adds one nor keeps the callback, so the later
  // tap on Plain counts nothing.
  UITool::BindClick(panel->Find("Plain"), [&] { ++plain; });
  UITool::BindClick(static_cast<engine::Transform*>(nullptr), [&] { ++plain; });
  EXPECT_EQ(panel->Find("Plain")->gameObject()->GetComponent<engine::Button>(), nullptr);
  Tap({0, -200});
  Tap({0, 200});
  EXPECT_EQ(play, 1);
  EXPECT_EQ(plain, 0);
}

TEST_F(UIToolTest, DelayShowHidesNowAndShowsAfterRealTimeEvenWhilePaused) {
  engine::Transform* play = panel->Find("Play");
  UITool::DelayShow(play, 1.0f);
  EXPECT_FALSE(play->gameObject()->activeSelf());
  // Paused only after the delay has begun: a wait in scaled time would stand still here and Play
  // would never come back. The checks at 0.9 s and 1.1 s enclose the 1.0 s asked for.
  engine::Time::setTimeScale(0);
  h.StepSeconds(0.9);
  EXPECT_FALSE(play->gameObject()->activeSelf());
  h.StepSeconds(0.2);
  EXPECT_TRUE(play->gameObject()->activeSelf());
  engine::Time::setTimeScale(1);
}

TEST_F(UIToolTest, DelayShowOfAnObjectDestroyedMeanwhileDoesNothing) {
  engine::Transform* play = panel->Find("Play");
  UITool::DelayShow(play, 0.5f);
  // Destroyed while its show is still pending. The 1.0 s stepped next runs past the 0.5 s delay,
  // so the pending show comes due with its target gone and must cope with that.
  engine::Destroy(play->gameObject());
  h.StepSeconds(1.0);
  EXPECT_EQ(panel->Find("Play"), nullptr);
}

TEST_F(UIToolTest, ShowUIOpensTheLayerByNameOrByTheDialogClassName) {
  scratch.Template("ProbeLayer", Ui("ProbeLayer", {{{"type", "ProbeLayer"}}}));
  UseScratch();
  // The template exists by now, so the null comes from the lack of a manager alone.
  EXPECT_EQ(UITool::ShowUI("ProbeLayer"), nullptr);  // no manager yet
  Build(Stretch("Dialogs", {{{"type", "DialogLayerManager"}}}));
  engine::Transform* t = UITool::ShowUI("ProbeLayer");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->gameObject()->name(), "ProbeLayer");
  // The class name serves as the layer name, so this reaches the dialog opened above by name and
  // returns its component, not a second copy.
  ProbeLayer* layer = UITool::ShowUI<ProbeLayer>();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->transform(), t);  // the same open dialog
  EXPECT_EQ(UITool::ClassName<DialogLayerManager>(), "DialogLayerManager");
}

TEST_F(UIToolTest, FindersReturnTheComponentAtAPathOrNull) {
  engine::UIText* title = TransformExt::FindText(root->transform(), "Panel/Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Level:3");
  EXPECT_EQ(TransformExt::FindText(root->transform(), "Panel/Nope"), nullptr);
  EXPECT_EQ(TransformExt::FindButton(root->transform(), "Panel/Title"), nullptr);  // no such component
  EXPECT_NE(TransformExt::FindButton(panel, "Play"), nullptr);
  EXPECT_NE(TransformExt::FindImage(panel, "Plain"), nullptr);
  // A null start gives null, just as a wrong path or a missing component does, so callers have one
  // result to test for.
  EXPECT_EQ(TransformExt::FindText(nullptr, "Title"), nullptr);
  // The canvas is found on the nearest ancestor that has one.
  EXPECT_EQ(TransformExt::FindComponentInParent<engine::Canvas>(panel->Find("Title")),
            root->GetComponent<engine::Canvas>());
}

// The holder at (10, 20) and the child at local (1, 2) put the child at world (11, 22). Setting
// world x to 100 therefore leaves y at 22 and makes local x 100 - 10 = 90, which the next edit, on
// local y, must not disturb.
TEST_F(UIToolTest, TransformEditsChangeOneAxisAndClearChildEmptiesAtOnce) {
  auto world = engine::GameObject::Create("Holder");
  world->transform()->localPosition = {10, 20};
  auto child = engine::GameObject::Create("Child", world->transform());
  child->transform()->localPosition = {1, 2};
  TransformExt::SetPositionX(child->transform(), 100);
  EXPECT_FLOAT_EQ(child->transform()->position().x, 100);
  EXPECT_FLOAT_EQ(child->transform()->position().y, 22);
  TransformExt::SetLocalPositionY(child->transform(), -5);
  EXPECT_FLOAT_EQ(child->transform()->localPosition.x, 90);
  EXPECT_FLOAT_EQ(child->transform()->localPosition.y, -5);
  TransformExt::SetLocalScaleX(child->transform(), 3);
  EXPECT_FLOAT_EQ(child->transform()->localScale.y, 1);
  TransformExt::Reset(child->transform());
  EXPECT_FLOAT_EQ(child->transform()->localPosition.x, 0);
  EXPECT_FLOAT_EQ(child->transform()->localScale.x, 1);

  // A Ref turns false once its object is destroyed. The children leave the holder within the
  // ClearChild call, while the check that the object itself is gone waits for the next step.
  engine::Ref<engine::GameObject> kid = child;
  engine::GameObject::Create("Child2", world->transform());
  TransformExt::ClearChild(world->transform());
  EXPECT_EQ(world->transform()->childCount(), 0);
  h.Step();
  EXPECT_FALSE(kid);
}

}  // namespace

// Widgets: button press looks, toggles and their groups, input fields taking injected text, scroll
// views dragged, gliding and springing back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {
// Drives buttons, toggles, input fields and scroll views with injected input and checks the state
// they end up in. Scenes are built from JSON, in which widgets find their parts by path. Raw
// injected events are followed by a frame step before anything is checked, while the Tap and Drag
// helpers can be checked straight away. Listeners are added after the build, so they record just
// what the test itself causes.
class UIWidgets : public UiWorld {};
}  // namespace

// ---- Button ----

TEST_F(UIWidgets, ButtonShowsItsPressAndRestoresIt) {
  // Tint keeps the default transition, which colours the image; Shrink asks for the scale one.
  // Tint's own colour is not white, so a press that overwrote it would show.
  Build(CanvasNode({UiNode("Tint", {-200, 0}, {200, 100}, {{{"type", "Image"}, {"color", "#FF8040"}},
                                                          {{"type", "Button"}, {"pressedColor", "#808080"}}}),
                    UiNode("Shrink", {200, 0}, {200, 100},
                           {{{"type", "Image"}}, {{"type", "Button"}, {"transition", "scale"}, {"pressedScale", 0.5}}})}));
  auto* tint = Get<UIImage>("Canvas/Tint");
  auto* shrink = Find("Canvas/Shrink")->transform();
  const Color own = tint->color;
  Input::InjectPointerDownCanvas({-200, 0});
  h.Step();
  // #808080 is 128/255, about 0.502, hence the tolerance.
  EXPECT_NEAR(tint->StateTint().r, 0.5f, 0.01f);
  EXPECT_EQ(tint->color, own) << "the image's own colour is left alone";
  Input::InjectPointerUpCanvas({-200, 0});
  h.Step();
  EXPECT_EQ(tint->StateTint(), Color::White());

  Input::InjectPointerDownCanvas({200, 0});
  h.Step();
  EXPECT_EQ(shrink->localScale, Vec2(0.5f, 0.5f));
  Input::InjectPointerUpCanvas({200, 0});
  h.Step();
  EXPECT_EQ(shrink->localScale, Vec2(1, 1));

  // Setting the field is enough: the button picks up its disabled look on the next frame, without
  // any pointer event.
  Get<Button>("Canvas/Tint")->interactable = false;
  h.Step();
  EXPECT_NEAR(tint->StateTint().a, 0.5f, 0.01f) << "disabled look";
}

// ---- Toggle ----

TEST_F(UIWidgets, ToggleFlipsOnTapAndNotifies) {
  // The check mark is no raycast target, so a tap in the middle reaches the toggle's own image.
  Build(CanvasNode({UiNode("Sound", {0, 0}, {100, 100}, {{{"type", "Image"}}, {{"type", "Toggle"}, {"isOn", true}, {"graphic", {{"path", "./Check"}}}}},
                           {UiNode("Check", {0, 0}, {60, 60}, {{{"type", "Image"}, {"raycastTarget", false}}})})}));
  auto* t = Get<Toggle>("Canvas/Sound");
  auto* check = Get<UIImage>("Canvas/Sound/Check");
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(check->RendererAlpha(), 1);
  Tap({0, 0});
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(check->RendererAlpha(), 0) << "the check mark hides";
  Tap({0, 0});
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  // The toggle is on here, so this call does change it, silently; the next one asks for the value
  // it already has. Both must leave the count at the two taps.
  t->SetIsOnWithoutNotify(false);
  t->SetIsOn(false);
  EXPECT_EQ(seen.size(), 2u) << "silent changes and non-changes tell nobody";
  // The toggle is off at this point, so a tap that got through would turn it on.
  t->interactable = false;
  Tap({0, 0});
  EXPECT_FALSE(t->isOn());
}

TEST_F(UIWidgets, ToggleGroupKeepsOneOn) {
  auto opt = [](const char* name, float x, bool on) {
    return UiNode(name, {x, 0}, {100, 100},
                  {{{"type", "Image"}}, {{"type", "Toggle"}, {"isOn", on}, {"group", {{"path", "Canvas/Group"}}}}});
  };
  Build(CanvasNode({UiNode("Group", {0, 300}, {10, 10}, {{{"type", "ToggleGroup"}}}), opt("A", -200, true),
                    opt("B", 0, false), opt("C", 200, false)}));
  auto* a = Get<Toggle>("Canvas/A");
  auto* b = Get<Toggle>("Canvas/B");
  auto* c = Get<Toggle>("Canvas/C");
  std::string log;
  for (auto* t : {a, b, c}) {
    std::string n = t->gameObject()->name();
    t->onValueChanged.AddListener([&log, n](bool on) { log += n + (on ? "+" : "-"); });
  }
  Tap({0, 0});
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
  // The option that was on goes off and reports it before the newly chosen one reports.
  EXPECT_EQ(log, "A-B+");
  Tap({0, 0});
  EXPECT_TRUE(b->isOn()) << "the one that is on stays on";
  // The group's rule holds for changes made from code as well as for taps.
  c->SetIsOn(true);
  EXPECT_FALSE(b->isOn());
  EXPECT_EQ(Get<ToggleGroup>("Canvas/Group")->ActiveToggles(), std::vector<Toggle*>{c});
}

// ---- InputField ----

namespace {
// Adds the type and the two child paths to the given settings. Neither text is a raycast target,
// so a tap lands on the field's image.
json FieldNode(json field) {
  field["type"] = "InputField";
  field["textComponent"] = {{"path", "./Text"}};
  field["placeholder"] = {{"path", "./Hint"}};
  return UiNode("Field", {0, 0}, {400, 80}, {{{"type", "Image"}}, field},
                {UiNode("Text", {0, 0}, {380, 70}, {{{"type", "Text"}, {"raycastTarget", false}}}),
                 UiNode("Hint", {0, 0}, {380, 70}, {{{"type", "Text"}, {"text", "Nama"}, {"raycastTarget", false}}})});
}
}  // namespace

TEST_F(UIWidgets, InputFieldTakesTextUpToItsLimitAndEndsTheEdit) {
  // Elsewhere gives the later tap a graphic to hit outside the field.
  Build(CanvasNode({FieldNode({{"characterLimit", 5}}), UiNode("Elsewhere", {0, -400}, {200, 100}, {{{"type", "Image"}}})}));
  auto* f = Get<InputField>("Canvas/Field");
  auto* hint = Get<UIText>("Canvas/Field/Hint");
  std::vector<std::string> ended;
  f->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  EXPECT_EQ(hint->RendererAlpha(), 1);

  Input::InjectText("ignored");  // not focused yet
  h.Step();
  EXPECT_EQ(f->text(), "");

  Tap({0, 0});
  ASSERT_TRUE(f->isFocused());
  EXPECT_TRUE(Input::TextInputActive());
  Input::InjectText("d\xC3\xA9wi");  // "déwi": 4 characters, 5 bytes
  h.Step();
  // Four characters are in, so just the k fits under the limit of five; the rest of the typed text
  // is dropped.
  Input::InjectText("ka!!");
  h.Step();
  EXPECT_EQ(f->text(), "d\xC3\xA9wik") << "five characters, counted as characters";
  EXPECT_EQ(hint->RendererAlpha(), 0);
  Input::InjectKey(Key::Backspace);
  h.Step(2);
  EXPECT_EQ(f->text(), "d\xC3\xA9wi");
  Input::InjectKey(Key::Backspace);
  h.Step(2);
  Input::InjectKey(Key::Backspace);
  h.Step(2);
  EXPECT_EQ(f->text(), "d\xC3\xA9") << "a two-byte character is one backspace";
  Input::InjectKey(Key::Backspace);
  h.Step(2);
  EXPECT_EQ(f->text(), "d");

  Tap({0, -400});  // tapping elsewhere ends the edit
  EXPECT_FALSE(f->isFocused());
  EXPECT_FALSE(Input::TextInputActive());
  EXPECT_EQ(ended, std::vector<std::string>{"d"});
  EXPECT_EQ(Get<UIText>("Canvas/Field/Text")->text, "d") << "no caret once the edit is over";

  // Focusing again keeps the old text and typing goes on at its end, so d becomes dx.
  Tap({0, 0});
  Input::InjectText("x");
  h.Step();
  Input::InjectKey(Key::Return);
  h.Step();
  EXPECT_FALSE(f->isFocused());
  EXPECT_EQ(ended.back(), "dx");
}

TEST_F(UIWidgets, InputFieldContentTypes) {
  struct Case {
    const char* type;
    const char* typed;
    const char* kept;
    const char* shown;
  };
  // Integer keeps the leading minus and the digits. Decimal takes the comma as its separator, so
  // the later point is dropped, as is the x. Password keeps the typed text but shows one star per
  // character: four stars for five bytes. Its literal is split in two because b is a hex digit and
  // would otherwise be read as part of the \xBC escape.
  const Case cases[] = {
      {"standard", "Rp 5.000", "Rp 5.000", "Rp 5.000"},
      {"integer", "-12a3.4", "-1234", "-1234"},
      {"decimal", "1,5.2x", "1,52", "1,52"},
      {"password", "r\xC3\xBC" "by", "r\xC3\xBC" "by", "****"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    h.world->ClearScene();
    Build(CanvasNode({FieldNode({{"contentType", c.type}})}));
    auto* f = Get<InputField>("Canvas/Field");
    f->ActivateInputField();
    Input::InjectText(c.typed);
    h.Step();
    EXPECT_EQ(f->text(), c.kept);
    // The edit is ended before the label is read, so that no caret is mixed into the shown text.
    f->DeactivateInputField();
    EXPECT_EQ(Get<UIText>("Canvas/Field/Text")->text, c.shown);
  }
}

// ---- ScrollView ----

namespace {
// A 400x400 viewport at the origin holding a 400x1200 column whose top starts at the viewport's top.
json ListNode(json scroll) {
  // With the content's anchor and pivot at the top, anchoredPosition.y is 0 at the top of the list
  // and grows as it scrolls down, up to 1200-400 = 800.
  scroll["type"] = "ScrollView";
  scroll["content"] = {{"path", "./Content"}};
  json content = {{"name", "Content"},
                  {"rect", {{"anchor", {0.5, 1}}, {"pivot", {0.5, 1}}, {"size", {400, 1200}}}},
                  {"components", {{{"type", "Image"}, {"color", "#FFFFFF"}}}}};
  return UiNode("List", {0, 0}, {400, 400}, {{{"type", "Image"}, {"color", "#000000"}}, scroll}, {content});
}
}  // namespace

TEST_F(UIWidgets, ScrollViewFollowsADragAndStopsAtItsEdges) {
  // Without inertia the content stops where the drag ends, so exact positions can be checked.
  Build(CanvasNode({ListNode({{"movementType", "clamped"}, {"inertia", false}})}));
  auto* sv = Get<ScrollView>("Canvas/List");
  auto* content = Find("Canvas/List/Content")->rectTransform();
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 1, 1e-4) << "starts at the top";
  Drag({0, -100}, {0, 200});
  EXPECT_NEAR(content->anchoredPosition.y, 300, 1e-3) << "moved with the finger";
  // The normalized position is 1 at the top and 0 at the bottom: 300 of 800 scrolled gives 0.625.
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 1 - 300.0f / 800.0f, 1e-4);
  EXPECT_EQ(content->anchoredPosition.x, 0) << "the horizontal axis is off";
  // Three more drags of 300 would bring the content to 1200, well past the limit of 800.
  Drag({0, -150}, {0, 150});
  Drag({0, -150}, {0, 150});
  Drag({0, -150}, {0, 150});
  EXPECT_NEAR(content->anchoredPosition.y, 800, 1e-3) << "clamped at the bottom edge";
  EXPECT_NEAR(sv->verticalNormalizedPosition(), 0, 1e-4);
  sv->SetVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.y, 400, 1e-3);
}

TEST_F(UIWidgets, ScrollViewGlidesAfterAFlingAndSpringsBack) {
  Build(CanvasNode({ListNode({{"movementType", "elastic"}})}));
  auto* sv = Get<ScrollView>("Canvas/List");
  auto* content = Find("Canvas/List/Content")->rectTransform();
  Drag({0, -150}, {0, 150}, 3);
  float atRelease = content->anchoredPosition.y;
  EXPECT_GT(sv->velocity.y, 100) << "a fling leaves it moving";
  h.Step(10);
  EXPECT_GT(content->anchoredPosition.y, atRelease + 20) << "inertia carries it on";
  // Long enough for the glide to die out; the content must then rest within 0..800, wherever the
  // fling took it.
  h.StepSeconds(4);
  EXPECT_EQ(sv->velocity, Vec2(0, 0)) << "and it comes to rest";
  float rest = content->anchoredPosition.y;
  EXPECT_GE(rest, 0);
  EXPECT_LE(rest, 800.01);

  // Pulled past the top, it follows less than the finger and springs back once let go.
  sv->SetVerticalNormalizedPosition(1);
  Drag({0, 100}, {0, -200});
  float pulled = content->anchoredPosition.y;
  EXPECT_LT(pulled, 0) << "over the edge";
  EXPECT_GT(pulled, -300) << "rubber band: less than the finger moved";
  h.StepSeconds(2);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5);
}

TEST_F(UIWidgets, AButtonInAScrollViewClicksOnATapButNotOnADrag) {
  json list = ListNode({{"inertia", false}});
  list["children"][0]["children"] = {{{"name", "Row"},
                                      {"rect", {{"anchor", {0.5, 1}}, {"pivot", {0.5, 1}}, {"size", {380, 100}}, {"pos", {0, -10}}}},
                                      {"components", {{{"type", "Image"}}, {{"type", "Button"}}}}}};
  Build(CanvasNode({list}));
  int clicks = 0;
  Get<Button>("Canvas/List/Content/Row")->onClick.AddListener([&] { ++clicks; });
  // Row's top is 10 below the viewport's top at y 200, so it covers y 90..190 and 140 is its
  // middle.
  Tap({0, 140});
  EXPECT_EQ(clicks, 1);
  // The row moves up along with the finger and is still under it at the release, so it is the drag
  // that prevents the click, not a release elsewhere.
  Drag({0, 140}, {0, 190});
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(Find("Canvas/List/Content")->rectTransform()->anchoredPosition.y, 50, 1e-3);
}

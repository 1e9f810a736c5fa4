// EventSystem: what a tap hits (topmost first, canvas order, groups, masks, inactive objects), the
// press / release / click rules, drags and their hand-over from a pressed button, and selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/CanvasGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

json ButtonNode(const std::string& name, Vec2 pos, Vec2 size = {200, 100}, json extra = json::object()) {
  json button = {{"type", "Button"}};
  button.update(extra);
  return UiNode(name, pos, size, {{{"type", "Image"}, {"color", "#336699"}}, button});
}

// Records the events it receives, in order, as letters: d(own) u(p) c(lick) b(egin) g (drag) e(nd).
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  std::string log;
  Vec2 dragTotal;
  void OnPointerDown(PointerEventData&) override { log += 'd'; }
  void OnPointerUp(PointerEventData&) override { log += 'u'; }
  void OnPointerClick(PointerEventData&) override { log += 'c'; }
  void OnBeginDrag(PointerEventData&) override { log += 'b'; }
  void OnDrag(PointerEventData& e) override {
    log += 'g';
    dragTotal += e.delta;
  }
  void OnEndDrag(PointerEventData&) override { log += 'e'; }
};

// Hears presses and clicks only (a row's own press effect).
class PressRecorder : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  std::string log;
  void OnPointerDown(PointerEventData&) override { log += 'd'; }
  void OnPointerUp(PointerEventData&) override { log += 'u'; }
  void OnPointerClick(PointerEventData&) override { log += 'c'; }
};

class UIEventSystem : public UiWorld {
 protected:
  // Counts clicks on every button below `root`, by object name.
  void CountClicks(GameObject* root) {
    std::vector<Button*> buttons;
    root->GetComponentsInChildren(buttons, true);
    for (Button* b : buttons) {
      std::string n = b->gameObject()->name();
      b->onClick.AddListener([this, n] { clicks += n + ";"; });
    }
  }
  std::string clicks;
};

}  // namespace

TEST_F(UIEventSystem, TapOnAButtonClicksItOnceAndIsOverTheUi) {
  GameObject* root = Build(CanvasNode({ButtonNode("Play", {0, -300})}));
  CountClicks(root);
  Input::InjectPointerDownCanvas({50, -280});
  h.Step();
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  EXPECT_EQ(EventSystem::hovered(), Find("Canvas/Play"));
  EXPECT_EQ(clicks, "") << "a click waits for the finger to lift";
  Input::InjectPointerUpCanvas({50, -280});
  h.Step();
  EXPECT_EQ(clicks, "Play;");
  h.Step(3);
  EXPECT_EQ(clicks, "Play;") << "exactly once";

  Input::InjectTapCanvas({0, 300});  // empty space: the world's to take
  h.Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  h.Step();
  EXPECT_EQ(clicks, "Play;");
}

TEST_F(UIEventSystem, WhatATapReaches) {
  struct Case {
    const char* what;
    json scene;
    const char* clicks;  // expected after a tap at the origin
    bool overUi;
  };
  json bottom = ButtonNode("Bottom", {0, 0});
  json top = ButtonNode("Top", {0, 0});
  json inactiveTop = top;
  inactiveTop["active"] = false;
  json unblocking = UiNode("Group", {0, 0}, {720, 1280}, {{{"type", "CanvasGroup"}, {"blocksRaycasts", false}}},
                           {ButtonNode("Ghost", {0, 0})});
  json inactiveAlone = ButtonNode("Off", {0, 0});
  inactiveAlone["active"] = false;
  json notTarget = UiNode("Label", {0, 0}, {300, 300}, {{{"type", "Image"}, {"raycastTarget", false}}});
  json disabledImage = UiNode("Img", {0, 0}, {300, 300}, {{{"type", "Image"}, {"enabled", false}}});
  // A button scrolled out of its mask still lies under the finger, but is clipped away.
  json masked = UiNode("Mask", {0, 300}, {200, 200}, {{{"type", "RectMask"}}}, {ButtonNode("Hidden", {0, -300})});
  json overlayBelow = CanvasNode({ButtonNode("Overlay", {0, 0})}, {{"renderMode", "overlay"}, {"sortingOrder", -5}});
  overlayBelow["name"] = "OverlayCanvas";
  json high = CanvasNode({ButtonNode("High", {0, 0})}, {{"sortingOrder", 10}});
  high["name"] = "HighCanvas";
  json low = CanvasNode({ButtonNode("Low", {0, 0})}, {{"sortingOrder", 1}});
  low["name"] = "LowCanvas";
  // A dialog layer nested in a low canvas: with overrideSorting it sits in its own order, above a higher
  // canvas; without, it is part of its parent's tree and stays below.
  auto nested = [&](bool override) {
    json layer = CanvasNode({ButtonNode("Dialog", {0, 0})}, {{"sortingOrder", 20}, {"overrideSorting", override}});
    layer["name"] = "Layer";
    json outer = CanvasNode({layer}, {{"sortingOrder", 0}});
    outer["name"] = "Outer";
    return json{{"name", "Both"}, {"children", {outer, high}}};
  };

  const Case cases[] = {
      {"the later sibling is on top", CanvasNode({bottom, top}), "Top;", true},
      {"an inactive sibling is skipped", CanvasNode({bottom, inactiveTop}), "Bottom;", true},
      {"a group that does not block lets the tap through", CanvasNode({bottom, unblocking}), "Bottom;", true},
      {"a lone group that does not block leaves the world the tap", CanvasNode({unblocking}), "", false},
      {"an inactive button is not hit", CanvasNode({inactiveAlone}), "", false},
      {"a graphic that is no raycast target is not hit", CanvasNode({bottom, notTarget}), "Bottom;", true},
      {"a disabled graphic is not hit", CanvasNode({bottom, disabledImage}), "Bottom;", true},
      {"outside a mask nothing below it is hit", CanvasNode({masked}), "", false},
      {"a higher sorting order is on top", json{{"name", "Both"}, {"children", {high, low}}}, "High;", true},
      {"overlay canvases are above the others", json{{"name", "Both"}, {"children", {overlayBelow, high}}},
       "Overlay;", true},
      {"a nested canvas that overrides the sorting is on top in its own order", nested(true), "Dialog;", true},
      {"a nested canvas without the override is part of its parent", nested(false), "High;", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.world->ClearScene();
    clicks.clear();
    GameObject* root = Build(c.scene);
    CountClicks(root);
    Input::InjectPointerDownCanvas({0, 0});
    h.Step();
    EXPECT_EQ(EventSystem::IsPointerOverGameObject(), c.overUi);
    Input::InjectPointerUpCanvas({0, 0});
    h.Step();
    EXPECT_EQ(clicks, c.clicks);
  }
}

// The hit follows each object's turn, scale and mirroring, and objects that are not turned at all.
TEST_F(UIEventSystem, TheHitFollowsTurnedScaledAndMirroredParents) {
  struct Case {
    const char* what;
    float rotation;
    Vec2 scale;
    Vec2 tap;  // canvas point
    bool hits;
  };
  // A 200x100 button 150 to the right of its holder's origin; the holder sits at the canvas centre.
  const Case cases[] = {
      {"unturned: on it", 0, {1, 1}, {150, 40}, true},
      {"unturned: just past its end", 0, {1, 1}, {260, 0}, false},
      {"turned a quarter: it stands above the holder", 90, {1, 1}, {0, 150}, true},
      {"turned a quarter: no longer to the right", 90, {1, 1}, {150, 0}, false},
      {"turned back a quarter: below", -90, {1, 1}, {30, -200}, true},
      {"mirrored: it lies to the left", 0, {-1, 1}, {-150, 0}, true},
      {"mirrored: not to the right", 0, {-1, 1}, {150, 0}, false},
      {"doubled: reaches further", 0, {2, 2}, {480, 0}, true},
      {"turned by minus zero: as unturned", -0.0f, {1, 1}, {150, 40}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.world->ClearScene();
    clicks.clear();
    GameObject* root = Build(CanvasNode({UiNode("Holder", {0, 0}, {10, 10}, json::array(), {ButtonNode("B", {150, 0})})}));
    CountClicks(root);
    Transform* holder = Find("Canvas/Holder")->transform();
    holder->localRotation = c.rotation;
    holder->localScale = c.scale;
    Tap(c.tap);
    EXPECT_EQ(clicks, c.hits ? "B;" : "");
  }
}

TEST_F(UIEventSystem, AClickNeedsTheReleaseOverThePressedButton) {
  GameObject* root = Build(CanvasNode({ButtonNode("A", {-200, 0}), ButtonNode("B", {200, 0})}));
  CountClicks(root);
  // Pressed on A, lifted on B: neither clicks (and no drag receiver exists to take it over).
  Input::InjectPointerDownCanvas({-200, 0});
  h.Step();
  Input::InjectPointerMoveCanvas({200, 0});
  h.Step();
  Input::InjectPointerUpCanvas({200, 0});
  h.Step();
  EXPECT_EQ(clicks, "");
  // Pressed on A, wandered off and back: clicks A.
  Input::InjectPointerDownCanvas({-200, 0});
  h.Step();
  Input::InjectPointerMoveCanvas({0, 300});
  h.Step();
  Input::InjectPointerMoveCanvas({-210, 10});
  h.Step();
  Input::InjectPointerUpCanvas({-210, 10});
  h.Step();
  EXPECT_EQ(clicks, "A;");
}

// A tap on bare ground (the play field) has nothing holding its press: its release dispatches nothing,
// yet what lies under the pointer is still told on the release's frame, a button shown there meanwhile
// included, and the next press on that button clicks it as usual.
TEST_F(UIEventSystem, AReleaseWithNothingPressedClicksNothingButStillTellsWhatIsUnder) {
  GameObject* root = Build(CanvasNode({ButtonNode("Popup", {0, 0})}));
  CountClicks(root);
  GameObject* popup = Find("Canvas/Popup");
  popup->SetActive(false);
  Input::InjectPointerDownCanvas({0, 0});
  h.Step();
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  EXPECT_EQ(EventSystem::pressed(), nullptr);
  popup->SetActive(true);  // shown under the finger while it is down
  Input::InjectPointerUpCanvas({0, 0});
  h.Step();
  EXPECT_EQ(clicks, "") << "it was not pressed";
  EXPECT_EQ(EventSystem::hovered(), popup);
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  Tap({0, 0});
  EXPECT_EQ(clicks, "Popup;");
}

TEST_F(UIEventSystem, ButtonsThatAreNotInteractableCatchTheTapButDoNotClick) {
  json locked = ButtonNode("Locked", {0, 300}, {200, 100}, {{"interactable", false}});
  json grouped = UiNode("Group", {0, -300}, {400, 400}, {{{"type", "CanvasGroup"}, {"interactable", false}}},
                        {ButtonNode("InGroup", {0, 0})});
  GameObject* root = Build(CanvasNode({locked, grouped}));
  CountClicks(root);
  for (Vec2 p : {Vec2{0, 300}, Vec2{0, -300}}) {
    Input::InjectPointerDownCanvas(p);
    h.Step();
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject()) << "the world must not throw through a locked button";
    Input::InjectPointerUpCanvas(p);
    h.Step();
  }
  EXPECT_EQ(clicks, "");
  Get<Button>("Canvas/Locked")->interactable = true;
  Tap({0, 300});
  EXPECT_EQ(clicks, "Locked;");
}

TEST_F(UIEventSystem, EventsBubbleToTheFirstHandlerAboveTheHit) {
  // The hit is the icon (a graphic without handlers); its parent handles the events.
  GameObject* root = Build(CanvasNode(
      {UiNode("Card", {0, 0}, {300, 300}, {{{"type", "Image"}}}, {UiNode("Icon", {0, 0}, {100, 100}, {{{"type", "Image"}}})})}));
  auto* rec = root->Find("Card")->AddComponent<Recorder>();
  auto* second = root->Find("Card")->AddComponent<Recorder>();
  Tap({10, 10});
  EXPECT_EQ(EventSystem::hovered(), root->Find("Card/Icon"));
  EXPECT_EQ(rec->log, "duc");
  EXPECT_EQ(second->log, "duc") << "every handler on the receiving object hears it";
}

TEST_F(UIEventSystem, DragsStartPastTheThresholdAndTakeThePressFromAButton) {
  // A list: a drag receiver holding a button, as a scroll view holds its rows.
  GameObject* root = Build(CanvasNode({UiNode("List", {0, 0}, {600, 800}, {{{"type", "Image"}}},
                                              {ButtonNode("Row", {0, 0}, {500, 120})})}));
  auto* list = root->Find("List")->AddComponent<Recorder>();
  auto* row = root->Find("List/Row")->AddComponent<PressRecorder>();
  CountClicks(root);

  Drag({0, 0}, {0, 5}, 2);  // under the threshold: a tap with a wobble
  EXPECT_EQ(clicks, "Row;");
  EXPECT_EQ(row->log, "duc");
  EXPECT_EQ(list->log, "");

  list->log.clear();
  row->log.clear();
  clicks.clear();
  Drag({0, 0}, {0, 200}, 4);
  EXPECT_EQ(clicks, "") << "a drag is no click";
  EXPECT_EQ(row->log, "du") << "the row was released when the drag began";
  EXPECT_EQ(list->log.front(), 'b');
  EXPECT_EQ(list->log.back(), 'e');
  EXPECT_NEAR(list->dragTotal.y, 200, 1e-3) << "drag events carry every move, the first included";
  EXPECT_NEAR(list->dragTotal.x, 0, 1e-3);
}

TEST_F(UIEventSystem, AHandlerMayDestroyItsObject) {
  GameObject* root = Build(CanvasNode({ButtonNode("Close", {0, 0})}));
  auto* b = Get<Button>("Canvas/Close");
  int n = 0;
  b->onClick.AddListener([&n, b] {
    ++n;
    Destroy(b->gameObject());
  });
  b->onClick.AddListener([&n] { ++n; });
  Tap({0, 0});
  EXPECT_EQ(n, 2) << "the listeners of the click all run";
  EXPECT_EQ(root->Find("Close"), nullptr);
  Tap({0, 0});
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// EventSystem: what the pointer is over in the UI, and the UI events that follow from it.
//
// The raycast looks at the canvases from the top down (the reverse of drawing) and, in each, at the
// graphics with raycastTarget in reverse tree order: the first whose rect holds the point is the hit.
// Inactive objects and disabled graphics are skipped; a CanvasGroup with blocksRaycasts false hides its
// whole subtree from the pointer; a RectMask hides what lies outside it. Each frame, right after the
// input phase, the system dispatches press, release, click and drag events (PointerEvents.h) before any
// component's Update, so a button's onClick runs in the frame the finger lifts; it raycasts at the
// pointer only when there is something to dispatch (a press, or a finger held or lifted while something
// holds the press or a drag), and hovered() raycasts on demand otherwise. World-facing code asks IsPointerOverGameObject() so that a tap on the UI never also throws.
// One pointer; main thread only.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class World;
class GameObject;
class Canvas;

struct RaycastHit {
  GameObject* gameObject = nullptr;  // the graphic's object; null: nothing hit
  Canvas* canvas = nullptr;          // the canvas it belongs to
  Vec2 canvasPoint;                  // the point in that canvas's units
};

class EventSystem {
 public:
  // Pointer travel, in canvas units, before a press turns into a drag.
  static constexpr float kDragThreshold = 10;
  // Presses at most this many unscaled seconds apart form one tap streak.
  static constexpr double kStreakGap = 0.3;

  // Registers event processing on `world`'s input hook, after what is there: install Input first.
  static void Install(World& world);
  // True when the pointer is over a UI raycast target this frame.
  static bool IsPointerOverGameObject();
  // The topmost raycast target under a screen point (pixels, top-left origin).
  static RaycastHit Raycast(Vec2 screenPx);
  // The object the pointer is over this frame (null when none).
  static GameObject* hovered();
  // The object holding the press (null between presses or once a drag took it over).
  static GameObject* pressed();
  // The selected object (an input field with focus); setting it deselects the old one first.
  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* go);
  // Forgets presses, drags, selection.
  static void Reset();
  // Engine: this frame's raycast and dispatch (the hook Install registers).
  static void Process();
};

}  // namespace engine

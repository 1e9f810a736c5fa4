// Pointer events: what the event system tells UI components about the pointer, and the small interfaces
// a component implements to hear it (game helpers — a click listener, a press-scale effect, a drag
// handle — are built on these).
//
// The event system finds the receiver by walking up from the topmost graphic under the pointer to the
// first object with an enabled component implementing the interface, and calls every such component
// on that object. A press (down) and its release (up) go to the same object; a click follows when the
// release happens over the object that was pressed and no drag started in between. Drags go to the
// first IDragHandler above the pressed graphic once the pointer has moved kDragThreshold canvas units;
// starting a drag releases a press held by another object (a button inside a scroll view).
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;

struct PointerEventData {
  Vec2 screenPosition;  // output pixels, top-left origin, y down
  Vec2 screenDelta;     // movement since the last event, pixels
  Vec2 position;        // canvas units (of the canvas under the pointer at the press), y up
  Vec2 worldPosition;   // the same point in world units (through that canvas's transform)
  Vec2 delta;           // movement since the last event, canvas units
  Vec2 pressPosition;   // canvas units where the press began
  Vec2 pressWorldPosition;  // the same in world units
  Ref<GameObject> pointerPress;  // the object that received the press (null when none did)
  Ref<GameObject> hovered;       // the topmost raycast target under the pointer now
  bool dragging = false;
  double pressTime = 0;    // unscaled seconds of the press
  double streakStart = 0;  // unscaled seconds of the first press of the tap streak this press belongs to
};

// The pointer went down over this object (or a graphic below it without its own handler).
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
// The pointer that went down on this object went up (anywhere), or a drag took the press over.
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Pressed and released over this object, with no drag in between.
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Called on the drag receiver at the press, before any drag (a scroll view stops its glide).
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
// A press on this object (or below it) moved past the drag threshold; OnDrag follows each move and
// OnEndDrag the release.
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
// Selection: the object pressed last that has an ISelectHandler (an input field takes focus).
struct ISelectHandler {
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
struct IDeselectHandler {
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace engine

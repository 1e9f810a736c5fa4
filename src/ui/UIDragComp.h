// UIDragComp: a horizontal drag carousel. Dragging moves the strip `contant` sideways; the item nearest
// to `center` is the selection, and items shrink with their distance from it (full size at the centre,
// 65% from half a screen away). The strip stops when its left-most item reaches a quarter screen right of
// the centre, or its right-most item a quarter screen left of it. The end of a drag does not snap.
// Distances are canvas units (the screen is the canvas's reference width).
// Content: {"type":"UIDragComp", "contant":{"path":..}, "center":{"path":..}, "objs":[{"path":..}, ...]}
// on the object that catches the drag (it needs a raycast target). Main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Transform;
}

class UIDragComp : public engine::Component, public engine::IDragHandler {
 public:
  static constexpr float kMinScale = 0.65f;

  engine::Ref<engine::Transform> contant;            // the strip that moves
  engine::Ref<engine::Transform> center;             // the reference point
  std::vector<engine::Ref<engine::Transform>> objs;  // the items, in order
  engine::Ref<engine::Transform> _select;            // the item nearest to the centre
  engine::Ref<engine::Transform> leftTrans;          // the item furthest left (at creation)
  engine::Ref<engine::Transform> rightTrans;         // the item furthest right (at creation)

  engine::Transform* select() const { return _select.Get(); }
  int objCount() const { return static_cast<int>(objs.size()); }
  // Index of the selection in objs (-1 when none).
  int selcetIndex() const;

  // One drag step of `dx` canvas units to the right (the event system's drags come through here).
  void DragBy(float dx);
  void OnDrag(engine::PointerEventData& e) override;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 private:
  void FindEnds();
  void UpdateSelect();
  float ScreenWidth() const;
};

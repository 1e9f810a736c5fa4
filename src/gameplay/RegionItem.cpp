/*
 * Computes the arcs occupied on a target's rim and tests pairs of them for collision, splitting an
 * arc that passes 0 into plain ranges first.
 */
#include "gameplay/RegionItem.h"

#include "foundation/GameTools.h"

RegionItem RegionItem::Make(int angle, int length, ItemType type, engine::GameObject* obj) {
  RegionItem r;
  r.type = type;
  r.ag = angle;
  r.itemObj = obj;
  // Whole-number halves: angle 10 with length 31 gives 10 - 15 = -5, so 355, and right 25.
  r.left = angle - length / 2;
  if (r.left < 0) r.left += 360;
  r.right = angle + length / 2;
  if (r.right >= 360) r.right -= 360;
  return r;
}

bool RegionItem::Overlaps(const RegionItem& a, const RegionItem& b) {
  // A wrapping arc is read as its two pieces [left, 359] and [0, right].
  if (a.Wraps() && b.Wraps()) return true;
  if (a.Wraps()) {
    return GameTools::IsOverlap(a.left, 359, b.left, b.right) || GameTools::IsOverlap(0, a.right, b.left, b.right);
  }
  if (b.Wraps()) {
    return GameTools::IsOverlap(a.left, a.right, b.left, 359) || GameTools::IsOverlap(a.left, a.right, 0, b.right);
  }
  return GameTools::IsOverlap(a.left, a.right, b.left, b.right);
}

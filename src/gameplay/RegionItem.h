// RegionItem: one occupied arc of a target's rim — a stuck knife, a pickup or a bomb.
//
// The arc is centred on `ag` (a whole rim angle) and runs from `left` to `right`, both inclusive
// degrees in 0..359; an arc with right < left wraps through 0. Made by Circle::InertOneRegion.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "state/ItemType.h"

struct RegionItem {
  int left = 0;
  int right = 0;
  ItemType type = ItemType::Knife;
  engine::Ref<engine::GameObject> itemObj;  // the object on the rim (may be gone)
  int ag = 0;                               // centre angle

  // The arc of width `length` centred on `angle`: left = angle - length div 2 (+360 when negative),
  // right = angle + length div 2 (-360 when 360 or more). `angle` is in 0..360.
  static RegionItem Make(int angle, int length, ItemType type, engine::GameObject* obj);
  // True when the arc wraps through 0.
  bool Wraps() const { return right < left; }
  // True when the two arcs overlap as open intervals on the circle (arcs that share only an end
  // degree do not; two wrapping arcs always do).
  static bool Overlaps(const RegionItem& a, const RegionItem& b);
};

/*
 * Drags a strip of items sideways, limits its travel and scales the items by their distance from a
 * centre point. Awake records the outermost items and the first selection; after that each OnDrag
 * goes through DragBy, which trims the step, moves the strip, then updates selection and scales.
 * All distances are taken from WorldPos, which refreshes the layout first.
 */
#include "ui/UIDragComp.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Canvas.h"

VOSTREL_COMPONENT(UIDragComp, "UIDragComp");

namespace {
// World position with the UI layout applied along the chain (rects place themselves in the layout pass,
// which may not have run yet for a freshly built screen).
engine::Vec2 WorldPos(engine::Transform* t) {
  std::vector<engine::Transform*> chain;
  for (engine::Transform* a = t; a; a = a->parent()) chain.push_back(a);
  // Runs from the root down, because a rect's place depends on its parent's being settled.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if ((*it)->IsRect()) static_cast<engine::RectTransform*>(*it)->ApplyLayout();
  return t->position();
}
}  // namespace

void UIDragComp::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "contant", contant);
  ctx.BindComponent(j, "center", center);
  ctx.BindComponents(j, "objs", objs);
}

void UIDragComp::Awake() {
  FindEnds();
  UpdateSelect();
}

int UIDragComp::selcetIndex() const {
  for (size_t i = 0; i < objs.size(); ++i)
    if (_select && objs[i] == _select) return static_cast<int>(i);
  return -1;
}

float UIDragComp::ScreenWidth() const {
  if (auto* c = gameObject()->GetComponentInParent<engine::Canvas>()) return c->referenceResolution.x;
  // Used when no Canvas is found above this object.
  return 720;
}

void UIDragComp::FindEnds() {
  leftTrans = nullptr;
  rightTrans = nullptr;
  float lx = 0, rx = 0;
  // lx and rx hold nothing useful until the first live item sets both ends, hence the null tests.
  for (auto& o : objs) {
    if (!o) continue;
    float x = WorldPos(o.Get()).x;
    if (!leftTrans || x < lx) {
      leftTrans = o;
      lx = x;
    }
    if (!rightTrans || x > rx) {
      rightTrans = o;
      rx = x;
    }
  }
}

void UIDragComp::UpdateSelect() {
  _select = nullptr;
  if (!center) return;
  const engine::Vec2 c = WorldPos(center.Get());
  float best = 0;
  for (auto& o : objs) {
    if (!o) continue;
    engine::Vec2 p = WorldPos(o.Get());
    float d = std::hypot(p.x - c.x, p.y - c.y);
    if (!_select || d < best) {  // ties keep the earlier item
      _select = o;
      best = d;
    }
  }
}

void UIDragComp::DragBy(float dx) {
  if (!contant || !center) return;
  const float w = ScreenWidth();
  const float cx = WorldPos(center.Get()).x;
  if (leftTrans) {
    const float stop = cx + w / 4;
    const float lx = WorldPos(leftTrans.Get()).x;
    // With w = 720 and the centre at 360 the stop is 540: an item at 500 dragged by 100 moves only
    // 40. An item already past the stop is pulled back to it.
    if (lx + dx >= stop) dx = stop - lx;
  }
  if (rightTrans) {
    const float stop = cx - w / 4;
    const float rx = WorldPos(rightTrans.Get()).x;
    // The mirror case, with the stop at 180: an item at 200 dragged by -50 moves only -20.
    if (rx + dx <= stop) dx = stop - rx;
  }
  engine::Transform* strip = contant.Get();
  if (strip->IsRect()) {
    // A rect must be moved through its anchored position, since the next layout pass works out the
    // local one from it.
    static_cast<engine::RectTransform*>(strip)->anchoredPosition.x += dx;
  } else {
    strip->localPosition.x += dx;
  }
  UpdateSelect();
  const engine::Vec2 c = WorldPos(center.Get());
  for (auto& o : objs) {
    if (!o) continue;
    engine::Vec2 p = WorldPos(o.Get());
    float t = std::clamp(std::hypot(p.x - c.x, p.y - c.y) / (w / 2), 0.0f, 1.0f);
    // With w = 720, an item 180 away has t = 0.5 and scale 0.825; from 360 on it stays at 0.65.
    float s = 1 + (kMinScale - 1) * t;
    o->localScale = {s, s};
  }
}

void UIDragComp::OnDrag(engine::PointerEventData& e) { DragBy(e.delta.x); }

// Sections: content · bounds · dragging · gliding and springing · normalized position.
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/ReadEnum.h"
#include "engine/scene/RectMask.h"

namespace engine {

VOSTREL_COMPONENT(ScrollView, "ScrollView");

namespace {

// Critically damped spring towards `target` (the familiar smooth-damp step).
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  // The floor avoids a division by zero when elasticity is 0. `vel` is both input and output, and
  // the caller must keep it between frames.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // A polynomial approximation of e^-x: for smoothTime 0.1 and dt 0.02, x is 0.4 and the result is
  // about 0.670.
  float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  if ((target - current > 0) == (out > target)) {  // overshot: stop on the target
    out = target;
    vel = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// How far an over-pulled content follows the finger: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
  // The result keeps the sign of `over` and approaches viewSize without reaching it: in a view of
  // 400, a pull of 100 shows about 48 and a pull of 400 about 142. An empty view has no scale to
  // divide by, so the pull is returned as is.
  if (viewSize <= 0) return over;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

}  // namespace

// ---- content ----

void ScrollView::Configure(const nlohmann::json& j, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a ScrollView needs a UI object (give the node a \"rect\")");
  ctx.BindComponent(j, "content", content);
  ctx.BindComponent(j, "viewport", viewport);
  ctx.Read(j, "horizontal", horizontal);
  ctx.Read(j, "vertical", vertical);
  ReadEnum(ctx, j, "movementType",
           {{"elastic", Movement::Elastic}, {"clamped", Movement::Clamped}, {"unrestricted", Movement::Unrestricted}},
           movementType);
  ctx.Read(j, "elasticity", elasticity);
  ctx.Read(j, "inertia", inertia);
  ctx.Read(j, "decelerationRate", decelerationRate);
}

void ScrollView::Awake() {
  RectTransform* v = View();
  // Content outside the view must be clipped, so a mask is added unless the node already has one.
  if (v && !v->gameObject()->GetComponent<RectMask>()) v->gameObject()->AddComponent<RectMask>();
  if (content) prevPosition_ = content->anchoredPosition;
}

RectTransform* ScrollView::View() const {
  if (RectTransform* v = viewport.Get()) return v;
  return gameObject()->rectTransform();
}

// Scrolling moves the content through here, so locked axes and onValueChanged are handled in one
// place. A locked axis keeps its current value, and an unchanged position sends no event.
void ScrollView::SetContentPosition(Vec2 p) {
  RectTransform* c = content.Get();
  if (!c) return;
  if (!horizontal) p.x = c->anchoredPosition.x;
  if (!vertical) p.y = c->anchoredPosition.y;
  if (p == c->anchoredPosition) return;
  c->anchoredPosition = p;
  onValueChanged.Invoke(normalizedPosition());
}

// ---- bounds ----

bool ScrollView::GetBounds(Bounds& cb, Bounds& vb) const {
  RectTransform* c = content.Get();
  RectTransform* v = View();
  if (!c || !v) return false;
  Rect vr = v->LocalRect();
  vb = {{vr.x, vr.y}, {vr.x + vr.w, vr.y + vr.h}};
  // Both boxes are expressed in the view's local space. Taking the extremes of four transformed
  // corners keeps the box right when the content is scaled or rotated.
  Affine toView = v->WorldToLocal() * c->LocalToWorld();
  Rect cr = c->LocalRect();
  Vec2 corners[4] = {{cr.x, cr.y}, {cr.x + cr.w, cr.y}, {cr.x, cr.y + cr.h}, {cr.x + cr.w, cr.y + cr.h}};
  cb.min = cb.max = toView.Apply(corners[0]);
  for (Vec2 p : corners) {
    Vec2 q = toView.Apply(p);
    cb.min = {std::min(cb.min.x, q.x), std::min(cb.min.y, q.y)};
    cb.max = {std::max(cb.max.x, q.x), std::max(cb.max.y, q.y)};
  }
  // Content smaller than the view is treated as view-sized, placed by its pivot.
  Vec2 size = cb.max - cb.min, centre = (cb.min + cb.max) * 0.5f, view = vb.max - vb.min;
  // The box grows about the pivot: content 0..100 with pivot 0 in a view 0..300 has its centre
  // moved from 50 to 150 and becomes 0..300. It then matches the view exactly, so Offset has
  // nothing to correct.
  if (size.x < view.x) {
    centre.x -= (view.x - size.x) * (c->pivot.x - 0.5f);
    size.x = view.x;
  }
  if (size.y < view.y) {
    centre.y -= (view.y - size.y) * (c->pivot.y - 0.5f);
    size.y = view.y;
  }
  cb.min = centre - size * 0.5f;
  cb.max = centre + size * 0.5f;
  return true;
}

// Returns the correction to add after moving the content by `delta` so that it covers the view
// again. With a view 0..300, content that would land at 20..620 gives -20, and content at
// -320..280 gives +20. Zero means it is within bounds; differences up to 0.001 are ignored as
// rounding noise.
Vec2 ScrollView::Offset(Vec2 delta) const {
  Vec2 off;
  if (movementType == Movement::Unrestricted) return off;
  Bounds cb, vb;
  if (!GetBounds(cb, vb)) return off;
  Vec2 mn = cb.min + delta, mx = cb.max + delta;
  if (horizontal) {
    float minOff = vb.min.x - mn.x, maxOff = vb.max.x - mx.x;
    if (minOff < -0.001f)
      off.x = minOff;
    else if (maxOff > 0.001f)
      off.x = maxOff;
  }
  if (vertical) {
    float minOff = vb.min.y - mn.y, maxOff = vb.max.y - mx.y;
    if (maxOff > 0.001f)
      off.y = maxOff;
    else if (minOff < -0.001f)
      off.y = minOff;
  }
  return off;
}

// ---- dragging ----

void ScrollView::OnInitializePotentialDrag(PointerEventData&) { velocity = {}; }

void ScrollView::OnBeginDrag(PointerEventData& e) {
  RectTransform* v = View();
  if (!v || !content) return;
  // From the press, not from where the drag was recognised, so the content stays under the finger.
  pointerStart_ = v->InverseTransformPoint(e.pressWorldPosition);
  // OnDrag works from this start pair, not from per-event deltas, so rounding and rubber-banding
  // do not build up. The pointer is kept in view space because the content's own space moves with
  // the drag.
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollView::OnDrag(PointerEventData& e) {
  RectTransform* v = View();
  RectTransform* c = content.Get();
  if (!dragging_ || !v || !c) return;
  Vec2 pos = contentStart_ + (v->InverseTransformPoint(e.worldPosition) - pointerStart_);
  if (!horizontal) pos.x = c->anchoredPosition.x;
  if (!vertical) pos.y = c->anchoredPosition.y;
  Vec2 off = Offset(pos - c->anchoredPosition);
  // This puts the content back at its edge; elastic movement then gives part of the pull back.
  // Pulled 100 units right past the edge in a view 400 wide, off.x is -100 and the content ends
  // about 48 past the edge.
  pos += off;
  if (movementType == Movement::Elastic) {
    Bounds cb, vb;
    GetBounds(cb, vb);
    if (off.x != 0) pos.x -= RubberDelta(off.x, vb.max.x - vb.min.x);
    if (off.y != 0) pos.y -= RubberDelta(off.y, vb.max.y - vb.min.y);
  }
  SetContentPosition(pos);
}

void ScrollView::OnEndDrag(PointerEventData&) { dragging_ = false; }

// ---- gliding and springing ----

void ScrollView::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  // A zero time step would divide by zero in the velocity sample below.
  if (dt <= 0) return;
  Vec2 off = Offset({0, 0});
  if (!dragging_ && (off != Vec2{} || velocity != Vec2{})) {
    Vec2 pos = c->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      float& p = axis == 0 ? pos.x : pos.y;
      float& v = axis == 0 ? velocity.x : velocity.y;
      float o = axis == 0 ? off.x : off.y;
      // The axes are handled apart: one can spring back from beyond its edge while the other still
      // glides.
      if (movementType == Movement::Elastic && o != 0) {
        p = SmoothDamp(p, p + o, v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // decelerationRate is the fraction of speed left after one second, whatever the frame
        // rate: at 0.1, a speed of 1000 falls to 100 in a second. Speeds under 1 are cut to 0 so
        // that the glide ends.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    // The glide may have carried the content past an edge in this step, so the new position is
    // trimmed before it is applied.
    if (movementType == Movement::Clamped) pos += Offset(pos - c->anchoredPosition);
    SetContentPosition(pos);
  }
  if (dragging_ && inertia) {
    // Measures speed from the content's real movement and smooths it, so that the release glides
    // at the recent pace. At dt 0.02 the weight is 0.2: from rest, a measured 500 gives 100. The
    // cap keeps a long frame from extrapolating.
    Vec2 now = (c->anchoredPosition - prevPosition_) / dt;
    velocity = Vec2::Lerp(velocity, now, std::min(1.0f, dt * 10));
  }
  // Must follow the sample above, which needs last frame's position, and runs without a drag too,
  // so a new drag does not measure an old distance.
  prevPosition_ = c->anchoredPosition;
}

// ---- normalized position ----

Vec2 ScrollView::normalizedPosition() const {
  // 0 means the left or bottom edges meet, 1 the right or top. Content 600 wide whose left edge is
  // 150 left of that of a 300-wide view gives 150 / 300 = 0.5.
  Bounds cb, vb;
  if (!GetBounds(cb, vb)) return {};
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float cmin = axis ? cb.min.y : cb.min.x, csize = axis ? cb.max.y - cb.min.y : cb.max.x - cb.min.x;
    float vmin = axis ? vb.min.y : vb.min.x, vsize = axis ? vb.max.y - vb.min.y : vb.max.x - vb.min.x;
    float v;
    // With nothing hidden the division has no meaning, so the answer is 0 or 1, depending on which
    // side of the view's edge the content starts.
    if (csize <= vsize + 0.001f)
      v = vmin > cmin ? 1.f : 0.f;
    else
      v = (vmin - cmin) / (csize - vsize);
    (axis ? out.y : out.x) = v;
  }
  return out;
}

void ScrollView::SetHorizontalNormalizedPosition(float x) {
  Bounds cb, vb;
  RectTransform* c = content.Get();
  if (!c || !GetBounds(cb, vb)) return;
  float hidden = (cb.max.x - cb.min.x) - (vb.max.x - vb.min.x);
  // Inverse of normalizedPosition: with 300 units hidden, x = 0.5 wants the content's left edge
  // 150 left of the view's. `x` is not clamped, so values outside 0..1 place the content beyond
  // its edge.
  float wantMin = vb.min.x - x * hidden;
  Vec2 p = c->anchoredPosition;
  p.x += wantMin - cb.min.x;
  // SetContentPosition would pin a locked axis, so the flag is raised for the call and then
  // restored. onValueChanged handlers run inside that call and see it as true.
  bool h = horizontal;
  horizontal = true;  // code may place an axis the finger cannot move
  SetContentPosition(p);
  horizontal = h;
}

void ScrollView::SetVerticalNormalizedPosition(float y) {
  Bounds cb, vb;
  RectTransform* c = content.Get();
  if (!c || !GetBounds(cb, vb)) return;
  float hidden = (cb.max.y - cb.min.y) - (vb.max.y - vb.min.y);
  // y points up, so 1 shows the top of the content: lowering its bottom edge by the whole hidden
  // height brings the top edges together.
  float wantMin = vb.min.y - y * hidden;
  Vec2 p = c->anchoredPosition;
  p.y += wantMin - cb.min.y;
  bool v = vertical;
  vertical = true;
  SetContentPosition(p);
  vertical = v;
}

}  // namespace engine

/*
 * Turns a UI object's rect into the pixel box used for clipping and answers whether a local point
 * lies inside it; both read the rect afresh on each call.
 */
#include "engine/scene/RectMask.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"

namespace engine {

VOSTREL_COMPONENT(RectMask, "RectMask");

void RectMask::Configure(const nlohmann::json&, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a RectMask needs a UI object (give the node a \"rect\")");
}

Rect RectMask::PixelRect(const Affine& m) const {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return {};
  Rect r = rt->LocalRect();
  Vec2 p[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
               m.Apply({r.x + r.w, r.y + r.h})};
  // All four corners count, since the matrix may rotate or flip y: a 100x100 rect turned 45
  // degrees gives a box about 141 wide.
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectMask::ContainsLocal(Vec2 local) const {
  RectTransform* rt = gameObject()->rectTransform();
  return rt && rt->LocalRect().Contains(local);
}

}  // namespace engine

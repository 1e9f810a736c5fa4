#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/ReadEnum.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {

VOSTREL_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup");
VOSTREL_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup");

namespace {

// This test also guards the static_cast to RectTransform in ForChildren. Inactive children take no
// space and no spacing.
bool Laid(Transform* t) {
  GameObject* go = t->gameObject();
  return t->IsRect() && go->activeSelf() && !go->IsDestroyed();
}

// Calls f(child) for every laid-out child, in order or reversed.
template <class F>
void ForChildren(Transform* t, bool reverse, F f) {
  const auto& kids = t->children();
  if (reverse) {
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (Laid(*it)) f(static_cast<RectTransform*>(*it));
  } else {
    for (Transform* k : kids)
      if (Laid(k)) f(static_cast<RectTransform*>(k));
  }
}

// Main and Cross return references, so the same expression can read or set the component along or
// across the layout direction.
float& Main(Vec2& v, bool vert) { return vert ? v.y : v.x; }
float& Cross(Vec2& v, bool vert) { return vert ? v.x : v.y; }

}  // namespace

LayoutGroup* LayoutGroup::Of(const GameObject* go) { return AsRole<LayoutGroup>(go->FindRole(kLayoutGroup), kLayoutGroup); }

void LayoutGroup::Configure(const nlohmann::json& j, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a layout group needs a UI object (give the node a \"rect\")");
  if (auto it = j.find("padding"); it != j.end()) {
    const auto& p = *it;
    if (p.is_number()) {
      float v = p.get<float>();
      padding = {v, v, v, v};
    } else if (p.is_array() && p.size() == 4 && std::all_of(p.begin(), p.end(), [](auto& x) { return x.is_number(); })) {
      // The array order follows the field order of Padding: left, right, top, bottom.
      padding = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()};
    } else if (p.is_object()) {
      ctx.Read(p, "left", padding.left);
      ctx.Read(p, "right", padding.right);
      ctx.Read(p, "top", padding.top);
      ctx.Read(p, "bottom", padding.bottom);
    } else {
      ctx.Fail("padding", "expected [left, right, top, bottom], {\"left\":..} or one number");
    }
  }
  ctx.Read(j, "spacing", spacing);
  ReadEnum(ctx, j, "childAlignment",
           {{"UpperLeft", Alignment::UpperLeft}, {"UpperCenter", Alignment::UpperCenter},
            {"UpperRight", Alignment::UpperRight}, {"MiddleLeft", Alignment::MiddleLeft},
            {"MiddleCenter", Alignment::MiddleCenter}, {"MiddleRight", Alignment::MiddleRight},
            {"LowerLeft", Alignment::LowerLeft}, {"LowerCenter", Alignment::LowerCenter},
            {"LowerRight", Alignment::LowerRight}},
           childAlignment);
  ctx.Read(j, "childControlWidth", childControlWidth);
  ctx.Read(j, "childControlHeight", childControlHeight);
  ctx.Read(j, "reverseArrangement", reverseArrangement);
}

void LayoutGroup::Arrange() {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return;
  const bool vert = IsVertical();
  Rect r = rt->LocalRect();
  Vec2 inner{r.w - padding.left - padding.right, r.h - padding.top - padding.bottom};
  int n = 0;
  ForChildren(rt, false, [&](RectTransform*) { ++n; });
  if (n == 0) return;
  const bool controlMain = vert ? childControlHeight : childControlWidth;
  const bool controlCross = vert ? childControlWidth : childControlHeight;
  // Equal share along the axis once the gaps are taken out: 320 units inside the padding, 3
  // children and spacing 10 give (320 - 20) / 3 = 100 each. It stops at 0 when the gaps alone
  // exceed the space.
  const float share = std::max(0.f, (Main(inner, vert) - spacing * static_cast<float>(n - 1)) / static_cast<float>(n));

  // Sizes first (anchors collapse to the top-left corner, so a child's size is its sizeDelta).
  float total = spacing * static_cast<float>(n - 1);
  ForChildren(rt, false, [&](RectTransform* c) {
    // The size must be read before the anchors change: for a child with stretched anchors it
    // depends on them and on the parent's rect.
    Vec2 size = c->RectSize();
    c->anchorMin = c->anchorMax = {0, 1};
    if (controlMain) Main(size, vert) = share;
    if (controlCross) Cross(size, vert) = std::max(0.f, Cross(inner, vert));
    c->sizeDelta = size;
    total += Main(size, vert);
  });

  // The enum runs row by row, three to a row, so its order matters here: MiddleRight is 5, giving
  // column 2 and row 1. In a vertical group that means 0.5 along the axis and 1 across it.
  int col = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
  float alignMain = (vert ? row : col) * 0.5f;  // 0: start edge (top or left)
  float alignCross = (vert ? col : row) * 0.5f;
  // Negative when the children are longer than the space and not aligned to the start: 200 inside
  // and 260 in total, centred, starts at -30 and overflows both ends equally.
  float pos = (Main(inner, vert) - total) * alignMain;
  // Reversing changes only the visiting order: the last child takes the start edge, and the block
  // as a whole stays where childAlignment puts it.
  ForChildren(rt, reverseArrangement, [&](RectTransform* c) {
    Vec2 size = c->sizeDelta;
    float crossOff = (Cross(inner, vert) - Cross(size, vert)) * alignCross;
    float left = padding.left + (vert ? crossOff : pos);
    float top = padding.top + (vert ? pos : crossOff);
    // Converts a top-left corner, measured downwards, to the pivot's position with y up. A 100 by
    // 40 child with a centred pivot, left 10 and top 20, gets (60, -40).
    c->anchoredPosition = {left + c->pivot.x * size.x, -(top + (1 - c->pivot.y) * size.y)};
    pos += Main(size, vert) + spacing;
  });
}

// Uses the children's current sizes, whatever the childControl flags say. A column of 100x40 and
// 80x60 with spacing 10 and padding 5 on each side gives 110 by 120. With no children only the
// padding remains.
Vec2 LayoutGroup::PreferredSize() const {
  const bool vert = IsVertical();
  Vec2 out;
  int n = 0;
  ForChildren(transform(), false, [&](RectTransform* c) {
    Vec2 s = c->RectSize();
    Main(out, vert) += Main(s, vert);
    Cross(out, vert) = std::max(Cross(out, vert), Cross(s, vert));
    ++n;
  });
  if (n > 1) Main(out, vert) += spacing * static_cast<float>(n - 1);
  out.x += padding.left + padding.right;
  out.y += padding.top + padding.bottom;
  return out;
}

void LayoutGroup::LateUpdate() {
  RectTransform* rt = gameObject()->rectTransform();
  if (rt && LayoutRebuilder::IsLayoutRoot(rt)) memo_.Rebuild(rt);
}

}  // namespace engine

#include "engine/scene/Canvas.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/scene/ReadEnum.h"
#include "engine/scene/Screen.h"

namespace engine {

VOSTREL_COMPONENT(Canvas, "Canvas");

namespace {

std::vector<Canvas*>& Enabled() {
  static std::vector<Canvas*> v;
  return v;
}

// Lexicographic tree position: the root it hangs under, then sibling indices down to it.
bool TreeBefore(Transform* a, Transform* b) {
  // std::sort needs a strict order: an element is never before itself.
  if (a == b) return false;
  Transform* pa[64];
  Transform* pb[64];
  int na = 0, nb = 0;
  for (Transform* t = a; t && na < 64; t = t->parent()) pa[na++] = t;
  for (Transform* t = b; t && nb < 64; t = t->parent()) pb[nb++] = t;
  // Scene objects come before persistent ones.
  Transform* ra = pa[na - 1];
  Transform* rb = pb[nb - 1];
  if (ra != rb) return ra == World::Get().SceneRoot();
  // The paths were gathered upwards, so the root is last; walking down from there skips the shared
  // ancestors.
  int i = na - 1, j = nb - 1;
  while (i >= 0 && j >= 0 && pa[i] == pb[j]) --i, --j;
  if (i < 0) return true;   // a is an ancestor of b
  if (j < 0) return false;  // b is an ancestor of a
  // These two are the first to differ and share a parent, so their sibling indices can be
  // compared.
  return pa[i]->GetSiblingIndex() < pb[j]->GetSiblingIndex();
}

}  // namespace

void Canvas::Configure(const nlohmann::json& j, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a Canvas needs a UI object (give the node a \"rect\")");
  ctx.Read(j, "sortingOrder", sortingOrder);
  ctx.Read(j, "overrideSorting", overrideSorting);
  ReadEnum(ctx, j, "renderMode", {{"camera", RenderMode::Camera}, {"overlay", RenderMode::Overlay}}, renderMode);
  ctx.Read(j, "referenceResolution", referenceResolution);
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
    ctx.Fail("referenceResolution", "must be positive");
}

void Canvas::OnEnable() {
  assert(gameObject()->rectTransform() && "a Canvas needs a RectTransform");
  Enabled().push_back(this);
  if (IsRoot()) ApplyScreenRect();  // layout code may read the canvas's rect before the first frame
}
void Canvas::OnDisable() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

float Canvas::PixelsPerUnit() const {
  Rect vp = Screen::viewport();
  // The smaller ratio lets the whole reference fit: 720x1280 in a 720x1600 viewport gives min(1,
  // 1.25) = 1.
  return std::min(vp.w / referenceResolution.x, vp.h / referenceResolution.y);
}

Affine Canvas::ScreenMatrix() const {
  Rect vp = Screen::viewport();
  float k = PixelsPerUnit();
  // The negative y factor turns canvas y, which points up, into pixel y, which points down.
  return {k, 0, 0, -k, vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f};
}

Vec2 Canvas::ScreenToCanvas(Vec2 px) const { return ScreenMatrix().Inverse().Apply(px); }

void Canvas::ApplyScreenRect() {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->sizeDelta = referenceResolution;
  rt->anchoredPosition = {0, 0};
}

bool Canvas::IsRoot() const {
  if (overrideSorting) return true;
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = AsRole<Canvas>(t->gameObject()->FindRole(kCanvas), kCanvas); c && c->enabled()) return false;
  return true;
}

bool Canvas::DrawsApart(const Transform* t) {
  // Called for every child in the render pass and the UI raycast: found by role, not by a cast.
  if (!t->gameObject()->MayHaveRole(Component::kCanvas)) return false;
  for (auto& comp : t->gameObject()->components())
    if (auto* c = Component::AsRole<Canvas>(comp.get(), Component::kCanvas))
      return c->enabled() && c->overrideSorting;
  return false;
}

void Canvas::CollectSorted(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : Enabled())
    if (c->gameObject()->activeInHierarchy() && c->IsRoot()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    // Render mode outranks sortingOrder: a camera canvas at 10 still draws below an overlay one at
    // 0.
    if (a->renderMode != b->renderMode) return a->renderMode == RenderMode::Camera;
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return TreeBefore(a->transform(), b->transform());
  });
  // Reapplied on each call, so a changed referenceResolution takes effect and outside edits to
  // these rect fields do not last.
  for (Canvas* c : out) c->ApplyScreenRect();
}

}  // namespace engine

/*
 * Lays out a subtree by walking its active objects down, up and down again. Going down, a parent
 * is arranged before its children because it may set the size a child group divides; going up,
 * children are fitted first because their sizes feed the parent's.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

bool Live(Transform* t) { return t->gameObject()->activeSelf() && !t->gameObject()->IsDestroyed(); }

void ArrangeDown(Transform* t) {
  if (auto* g = LayoutGroup::Of(t->gameObject()); g && g->enabled()) g->Arrange();
  for (Transform* c : t->children())
    if (Live(c)) ArrangeDown(c);
}

void FitUp(Transform* t) {
  for (Transform* c : t->children())
    if (Live(c)) FitUp(c);
  if (auto* f = ContentSizeFitter::Of(t->gameObject()); f && f->enabled()) f->Apply();
}

bool IsLayoutComponent(const Component* c) {
  return c->enabled() && (c->HasRole(Component::kLayoutGroup) || c->HasRole(Component::kSizeFitter));
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt) return;
  ArrangeDown(rt);
  FitUp(rt);
  ArrangeDown(rt);
}

// Looks only at ancestors, so a group and a fitter on `rt` itself do not stop it from being a
// root. Disabled components do not count.
bool LayoutRebuilder::IsLayoutRoot(const RectTransform* rt) {
  for (Transform* t = rt->parent(); t; t = t->parent())
    for (auto& c : t->gameObject()->components())
      if (IsLayoutComponent(c.get())) return false;
  return true;
}

}  // namespace engine

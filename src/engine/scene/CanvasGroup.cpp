#include "engine/scene/CanvasGroup.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"

namespace engine {

VOSTREL_COMPONENT(CanvasGroup, "CanvasGroup");

void CanvasGroup::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "alpha", alpha);
  ctx.Read(j, "interactable", interactable);
  ctx.Read(j, "blocksRaycasts", blocksRaycasts);
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    if (!t->gameObject()->MayHaveRole(Component::kCanvasGroup)) continue;
    for (auto& c : t->gameObject()->components())
      if (auto* g = Component::AsRole<CanvasGroup>(c.get(), Component::kCanvasGroup); g && g->enabled() && !g->interactable) return false;
  }
  return true;
}

}  // namespace engine

/*
 * Works out a UI drawable's final colour and hit test, and reads its shared content fields.
 */
#include "engine/scene/Graphic.h"

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return gameObject() ? gameObject()->rectTransform() : nullptr; }

Color Graphic::DrawColor(float inheritedAlpha) const {
  Color c = color * stateTint_;
  // Each factor is clamped before multiplying, so an overshooting 1.2 cannot offset another: 1.2,
  // 1 and 0.5 give 0.5, not 0.6.
  c.a = Clamp01(c.a) * Clamp01(rendererAlpha_) * Clamp01(inheritedAlpha);
  return c;
}

bool Graphic::ContainsLocal(Vec2 local) const {
  RectTransform* rt = rectTransform();
  return rt && rt->LocalRect().Contains(local);
}

void Graphic::Configure(const nlohmann::json& j, ContentContext& ctx) {
  if (!ctx.Self()->rectTransform()) ctx.Fail("type", "a UI graphic needs a UI object (give the node a \"rect\")");
  ctx.Read(j, "color", color);
  ctx.Read(j, "raycastTarget", raycastTarget);
}

}  // namespace engine

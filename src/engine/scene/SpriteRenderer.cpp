/*
 * Draws one tinted quad per object, choosing between the size override, the sprite's natural size
 * and a solid rectangle.
 */
#include "engine/scene/SpriteRenderer.h"

#include "engine/core/Content.h"
#include "engine/scene/Graphics.h"

namespace engine {

VOSTREL_COMPONENT(SpriteRenderer, "SpriteRenderer");

void SpriteRenderer::Configure(const nlohmann::json& j, ContentContext& ctx) {
  std::string name;
  ctx.ReadSprite(j, "sprite", name);
  sprite_.Set(name);
  ctx.Read(j, "color", color);
  ctx.Read(j, "sortingOrder", sortingOrder);
  ctx.Read(j, "flipX", flipX);
  ctx.Read(j, "flipY", flipY);
  ctx.Read(j, "size", size);
}

Vec2 SpriteRenderer::DrawSize() const {
  // The override needs both sides positive; {50, 0} falls back to the natural size.
  if (size.x > 0 && size.y > 0) return size;
  return sprite_.NaturalSize();
}

void SpriteRenderer::Draw(const DrawContext& ctx, const Affine& local) {
  const Sprite* s = sprite_.Get();
  if (!s && !sprite_.empty()) return;  // missing art: logged once by the cache
  DrawQuad q;
  // Without a sprite, size is the only source, and the next check rejects it when unset.
  q.size = s && !(size.x > 0 && size.y > 0) ? s->size : size;
  if (q.size.x <= 0 || q.size.y <= 0) return;
  q.tint = {color.r, color.g, color.b, Clamp01(color.a) * Clamp01(ctx.alpha)};
  if (q.tint.a <= 0) return;
  q.sprite = s;
  if (s) q.pivot = s->pivot;
  q.xf = ctx.toScreen * local;
  // Multiplied on the right, the mirror acts in local space before the object's own transform, so
  // the sprite flips in place about its pivot.
  if (flipX || flipY) q.xf = q.xf * Affine::TRS({0, 0}, 0, {flipX ? -1.f : 1.f, flipY ? -1.f : 1.f});
  ctx.graphics->Submit(q);
}

}  // namespace engine

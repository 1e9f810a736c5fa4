/*
 * Loads an image's settings from JSON and turns them into one quad per draw. Configure fills the
 * public fields and the sprite reference; Draw resolves that reference, works out size, placement
 * and fill from the current fields, and submits the quad through the context's Graphics. Changes
 * made to the fields between draws therefore show on the next one.
 */
#include "engine/scene/UIImage.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/ReadEnum.h"

namespace engine {

VOSTREL_COMPONENT(UIImage, "Image");

void UIImage::Configure(const nlohmann::json& j, ContentContext& ctx) {
  Graphic::Configure(j, ctx);
  std::string name;
  ctx.ReadSprite(j, "sprite", name);
  sprite_.Set(name);
  ReadEnum(ctx, j, "imageType", {{"simple", Type::Simple}, {"filled", Type::Filled}}, type);
  ReadEnum(ctx, j, "fillMethod",
           {{"horizontal", FillMethod::Horizontal}, {"vertical", FillMethod::Vertical},
            {"radial360", FillMethod::Radial360}},
           fillMethod);
  ctx.Read(j, "fillOrigin", fillOrigin);
  // Needs fillMethod already read: an origin of 2 passes for radial360 but fails for horizontal.
  int maxOrigin = fillMethod == FillMethod::Radial360 ? 3 : 1;
  if (fillOrigin < 0 || fillOrigin > maxOrigin)
    ctx.Fail("fillOrigin", "must be 0.." + std::to_string(maxOrigin) + " for this fill method");
  ctx.Read(j, "fillAmount", fillAmount);
  ctx.Read(j, "fillClockwise", fillClockwise);
  ctx.Read(j, "preserveAspect", preserveAspect);
}

void UIImage::SetNativeSize() {
  Vec2 s = sprite_.NaturalSize();
  RectTransform* rt = rectTransform();
  if (rt && s.x > 0 && s.y > 0) rt->sizeDelta = s;
}

void UIImage::Draw(const DrawContext& ctx, const Affine& local) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->LocalRect();
  if (r.w <= 0 || r.h <= 0) return;
  const Sprite* s = sprite_.Get();
  if (!sprite_.empty() && !s) return;  // missing art: the cache has logged it
  DrawQuad q;
  q.tint = DrawColor(ctx.alpha);
  if (q.tint.a <= 0) return;
  q.sprite = s;
  Vec2 size{r.w, r.h};
  if (preserveAspect && s && s->size.x > 0 && s->size.y > 0) {
    // The smaller ratio keeps both sides inside: a 100x50 sprite in a 200x200 rect gives min(2, 4)
    // = 2, so 200x100.
    float k = std::min(r.w / s->size.x, r.h / s->size.y);
    size = s->size * k;
  }
  q.size = size;
  // Anchored at the rect's centre, whatever size was chosen above.
  q.xf = ctx.toScreen * local * Affine::TRS({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, 0, {1, 1});
  if (type == Type::Filled) {
    q.fill = fillMethod;
    q.fillAmount = Clamp01(fillAmount);
    q.fillOrigin = fillOrigin;
    q.fillClockwise = fillClockwise;
    if (q.fillAmount <= 0) return;
  }
  ctx.graphics->Submit(q);
}

}  // namespace engine

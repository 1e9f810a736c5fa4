// SpriteRenderer: a sprite in the world (knives, targets, pickups), drawn under the main camera.
//
// Drawn at the sprite's natural size (or `size` when set) around the sprite's own pivot, tinted by
// `color` (its alpha fades it), mirrored by flipX/flipY. World sprites draw by sortingOrder, then tree
// order; under a canvas they draw in the canvas's tree order instead. No sprite but a size draws a solid
// rectangle of the colour.
// Content: {"type":"SpriteRenderer", "sprite":"knife", "color":"#FFFFFF", "sortingOrder":0,
//           "flipX":false, "flipY":false, "size":[w,h]}
#pragma once
#include <string>

#include "engine/scene/Drawable.h"
#include "engine/scene/SpriteRef.h"
#include "engine/tween/Fadable.h"

namespace engine {

class SpriteRenderer : public Drawable, public Fadable, public Tintable {
 public:
  SpriteRenderer() { AddRole(kFadable); }
  Color color = Color::White();
  int sortingOrder = 0;
  bool flipX = false;
  bool flipY = false;
  Vec2 size;  // {0, 0}: the sprite's natural size

  // The art name ("": a solid rectangle when a size is set, else nothing).
  const std::string& sprite() const { return sprite_.name(); }
  void SetSprite(const std::string& name) { sprite_.Set(name); }
  // The drawn size in local units (the override, else the sprite's; {0, 0} when unknown).
  Vec2 DrawSize() const;

  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }
  int SortingOrder() const override { return sortingOrder; }
  void Draw(const DrawContext& ctx, const Affine& local) override;
  const std::string& ArtName() const override { return sprite_.name(); }
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;

 private:
  SpriteRef sprite_;
};

}  // namespace engine

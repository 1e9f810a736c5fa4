// UIImage (content type "Image"): a sprite stretched over its rect, tinted by its colour, optionally
// filled part way (progress bars, radial timers).
//
// No sprite draws a solid rectangle of its colour; a sprite whose art cannot load draws nothing.
// `preserveAspect` fits the sprite inside the rect, centred, keeping its proportions. A Filled image
// shows `fillAmount` (0..1) of itself: Horizontal from the left (origin 0) or right (1), Vertical from
// the bottom (0) or top (1), Radial360 from the bottom (0), right (1), top (2) or left (3), clockwise
// unless fillClockwise is false. (The class is not called Image: render/Image.h is the pixel buffer.)
// Content: {"type":"Image", "sprite":"icon", "color":"#FFFFFF", "raycastTarget":true,
//           "imageType":"simple"|"filled", "fillMethod":"horizontal"|"vertical"|"radial360",
//           "fillOrigin":0, "fillAmount":1, "fillClockwise":true, "preserveAspect":false}
#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Graphic.h"
#include "engine/scene/SpriteRef.h"

namespace engine {

class UIImage : public Graphic {
 public:
  enum class Type { Simple, Filled };
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The sprite's art name ("" for a solid rectangle).
  const std::string& sprite() const { return sprite_.name(); }
  void SetSprite(const std::string& name) { sprite_.Set(name); }
  // Sizes the rect to the sprite's natural size (no-op without a sprite or a Graphics).
  void SetNativeSize();

  void Draw(const DrawContext& ctx, const Affine& local) override;
  const std::string& ArtName() const override { return sprite_.name(); }
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;

 private:
  SpriteRef sprite_;
};

}  // namespace engine

// Graphic: the base of UI drawables (Image, Text) — a colour, a rect, and whether the pointer can hit it.
//
// The drawn colour is `color` times the state tint (set by a button's press transition, so fades and
// colour changes never fight it) with the alpha further multiplied by the renderer alpha (a toggle
// showing its check mark) and the canvas groups above. A graphic with raycastTarget is what the event
// system's raycast hits; its rect is its RectTransform's. Fades and colour tweens drive `color`.
// Must sit on a UI object.
// Content fields shared by Image and Text: "color":"#RRGGBB(AA)", "raycastTarget":true
#pragma once
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/scene/Drawable.h"
#include "engine/tween/Fadable.h"

namespace engine {

class Graphic : public Drawable, public Fadable, public Tintable {
 public:
  Graphic() {
    AddRole(kGraphic);
    AddRole(kFadable);
  }
  Color color = Color::White();
  bool raycastTarget = true;

  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = a; }
  Color GetColor() const override { return color; }
  void SetColor(const Color& c) override { color = c; }

  // The rect it fills.
  RectTransform* rectTransform() const;
  // Transition tint multiplied into the drawn colour (white: none).
  void SetStateTint(Color c) { stateTint_ = c; }
  Color StateTint() const { return stateTint_; }
  // Extra opacity multiplied into the drawn colour (1: none).
  void SetRendererAlpha(float a) { rendererAlpha_ = a; }
  float RendererAlpha() const { return rendererAlpha_; }
  // The colour to draw with, given the opacity inherited from canvas groups.
  Color DrawColor(float inheritedAlpha) const;
  // True when the point, in this object's local space, lies inside its rect.
  bool ContainsLocal(Vec2 local) const;

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;

 private:
  Color stateTint_ = Color::White();
  float rendererAlpha_ = 1;
};

}  // namespace engine

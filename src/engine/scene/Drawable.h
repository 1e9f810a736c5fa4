// Drawable: a component the render pass draws (sprites, particles, UI images and texts).
//
// The pass walks the scene tree once per frame and hands each enabled drawable on an active object the
// matrix from its object's local space to the pass's space (world units for the world pass, canvas
// units inside a canvas) and a context holding the pass space -> output pixels map and the opacity
// inherited from canvas groups. Outside canvases drawables are drawn by (SortingOrder, tree order);
// inside a canvas in tree order. Draw must not change game state.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Graphics;

struct DrawContext {
  Graphics* graphics = nullptr;  // Submit() quads here
  Affine toScreen;   // pass space -> output pixels
  float alpha = 1;   // opacity inherited from canvas groups
};

class Drawable : public Component {
 public:
  Drawable() { AddRole(kDrawable); }
  // Draws this component; `local` maps its object's local space to the pass's space.
  virtual void Draw(const DrawContext& ctx, const Affine& local) = 0;
  // Order among world drawables, lower first (ignored inside canvases).
  virtual int SortingOrder() const { return 0; }
  // The art it draws ("" for none): Graphics starts drawing a new scene's art early with it.
  virtual const std::string& ArtName() const {
    static const std::string none;
    return none;
  }
};

// The local -> parent matrix of `t`, laying out a RectTransform first (the pass and raycasts use it).
inline Affine LocalMatrix(Transform* t) {
  if (t->IsRect()) static_cast<RectTransform*>(t)->ApplyLayout();
  return Affine::TRS(t->localPosition, t->localRotation, t->localScale);
}

}  // namespace engine

// Fadable: anything whose opacity a fade can drive — images, texts, sprite renderers and canvas groups.
//
// The tween module fades through this interface alone, so it needs no knowledge of the drawing classes.
// Alpha is the object's own opacity in 0..1 (a colour's alpha, or a group's multiplier).
#pragma once

namespace engine {

struct Fadable {
  virtual ~Fadable() = default;
  // Current opacity, 0..1.
  virtual float GetAlpha() const = 0;
  // Sets the opacity (values outside 0..1 are clamped by the implementer when drawn).
  virtual void SetAlpha(float) = 0;
};

}  // namespace engine

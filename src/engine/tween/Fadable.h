// Fadable and Tintable: what a fade or a colour tween drives.
//
// UI images, texts, canvas groups and sprite renderers implement these so DOFade and DOColor can reach
// them without the tween module knowing any widget. When the implementer is also an engine Object
// (every widget is a Component) the tween is bound to it: it ends, silently, when the widget is
// destroyed. Any other implementer must outlive its tween or be killed through Tweens::Kill. A component
// that implements Fadable marks Component::kFadable in its constructor so animations find it.
#pragma once
#include "engine/core/Math.h"

namespace engine {

struct Fadable {
  virtual ~Fadable() = default;
  // Current opacity, 0 (invisible) to 1.
  virtual float GetAlpha() const = 0;
  // Sets the opacity; called once per frame while a fade runs.
  virtual void SetAlpha(float alpha) = 0;
};

struct Tintable {
  virtual ~Tintable() = default;
  // Current tint colour (alpha included).
  virtual Color GetColor() const = 0;
  // Sets the tint colour; called once per frame while a colour tween runs.
  virtual void SetColor(const Color& color) = 0;
};

}  // namespace engine

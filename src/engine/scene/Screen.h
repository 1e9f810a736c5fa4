// Screen: the output's size in pixels and how the 720x1280 reference screen fits into it.
//
// The reference screen is scaled uniformly to fit the output and centred (letterboxed), so one reference
// unit is scale() output pixels. Screen pixels have their origin at the output's top-left, y down (as
// SDL reports the pointer); canvas units have their origin at the reference screen's centre, y up.
// Graphics sets the size every frame from its renderer; without one the output is the reference screen
// itself (720x1280 at scale 1), so logic tests can inject taps in canvas units with no window.
// Main thread only.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class Screen {
 public:
  static constexpr float kReferenceWidth = 720;
  static constexpr float kReferenceHeight = 1280;

  // Output size in pixels.
  static int width() { return w_; }
  static int height() { return h_; }
  // Output pixels per reference unit.
  static float scale() { return scale_; }
  // The pixel rect the reference screen occupies (the rest are bars).
  static Rect viewport() { return viewport_; }
  // Screen pixels -> canvas units, and back.
  static Vec2 ScreenToCanvas(Vec2 px);
  static Vec2 CanvasToScreen(Vec2 canvas);
  // Canvas units -> output pixels as an affine map (the UI pass's base transform).
  static Affine CanvasToScreenMatrix();

  // Engine: the output changed size (Graphics, each frame). Non-positive sizes are ignored.
  static void SetSize(int w, int h);
  // Back to the reference screen at scale 1 (tests; Graphics when it goes away).
  static void Reset() { SetSize(static_cast<int>(kReferenceWidth), static_cast<int>(kReferenceHeight)); }

 private:
  static inline int w_ = 720, h_ = 1280;
  static inline float scale_ = 1;
  static inline Rect viewport_{0, 0, 720, 1280};
};

}  // namespace engine

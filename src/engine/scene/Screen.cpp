/*
 * Fits the reference screen into the output and converts points between the two, all from the
 * scale and viewport that SetSize stores.
 */
#include "engine/scene/Screen.h"

#include <algorithm>

namespace engine {

void Screen::SetSize(int w, int h) {
  if (w <= 0 || h <= 0) return;
  w_ = w;
  h_ = h;
  // The tighter axis decides: 1000x1280 gives min(1.39, 1) = 1 and bars 140 wide at left and
  // right.
  scale_ = std::min(w / kReferenceWidth, h / kReferenceHeight);
  float vw = kReferenceWidth * scale_, vh = kReferenceHeight * scale_;
  viewport_ = {(w - vw) * 0.5f, (h - vh) * 0.5f, vw, vh};
}

Vec2 Screen::ScreenToCanvas(Vec2 px) {
  float cx = viewport_.x + viewport_.w * 0.5f, cy = viewport_.y + viewport_.h * 0.5f;
  return {(px.x - cx) / scale_, (cy - px.y) / scale_};
}

Vec2 Screen::CanvasToScreen(Vec2 c) {
  float cx = viewport_.x + viewport_.w * 0.5f, cy = viewport_.y + viewport_.h * 0.5f;
  return {cx + c.x * scale_, cy - c.y * scale_};
}

Affine Screen::CanvasToScreenMatrix() {
  float cx = viewport_.x + viewport_.w * 0.5f, cy = viewport_.y + viewport_.h * 0.5f;
  // Must match CanvasToScreen; the negative scale turns y up into y down.
  return {scale_, 0, 0, -scale_, cx, cy};
}

}  // namespace engine

// Renderer: the drawing interface the scene's render pass talks to.
//
// Three implementations (render/SdlRenderer.h, render/NullRenderer.h):
//  - window: an SDL window with its SDL_Renderer (hardware, or software with SDL_FRAMEBUFFER_ACCELERATION=0);
//  - headless: SDL's software renderer onto a surface, with the dummy video driver; pixel-exact run to run;
//  - null: draws nothing (the fastest simulation); textures still report their sizes.
// Coordinates given to the renderer are pixels of the output, y down, origin top-left. The render pass
// (core) converts world and canvas coordinates. Rendering never changes game state.
// Owned by the engine; main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

using TextureId = uint32_t;  // 0 = none

// A drawable image: a texture and the part of it to use.
struct Sprite {
  TextureId texture = 0;
  Rect source;          // pixels of the texture (top-left origin); empty: the whole texture
  Vec2 size;            // natural size in reference units (720x1280 canvas units; world units = same)
  Vec2 pivot{0.5f, 0.5f};  // normalised, (0,0) = bottom-left
  bool Valid() const { return texture != 0; }
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

// One quad to draw: the sprite mapped onto the parallelogram of `xf` applied to the unit rect
// [-pivot.x, 1-pivot.x] x [-pivot.y, 1-pivot.y] scaled by `size` (y up in local space), transformed into
// output pixels by xf (which already includes the camera and the y flip).
struct DrawQuad {
  const Sprite* sprite = nullptr;  // nullptr: a solid rectangle in `tint`
  Affine xf;                       // local (y up, reference units) -> output pixels
  Vec2 size;                       // local size
  Vec2 pivot{0.5f, 0.5f};
  Color tint = Color::White();
  FillMethod fill = FillMethod::None;
  float fillAmount = 1.0f;
  int fillOrigin = 0;              // Horizontal: 0 left,1 right; Vertical: 0 bottom,1 top; Radial: 0 bottom,1 right,2 top,3 left
  bool fillClockwise = true;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Output size in pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Creates a texture from RGBA8 pixels (premultiplied: no; `pitch` bytes per row). rgba == nullptr gives a
  // transparent texture (callers skip rasterising for the null renderer). Returns 0 on failure (logged).
  virtual TextureId CreateTexture(int w, int h, const uint8_t* rgba, int pitch) = 0;
  virtual void DestroyTexture(TextureId id) = 0;  // 0 and unknown ids are ignored
  virtual void BeginFrame(Color clear) = 0;
  // True when the renderer keeps the last finished frame and can redraw a part of it: then
  // BeginPartialFrame(clear, dirty) starts a frame that changes only the pixels of `dirty` (cleared to
  // `clear`; every draw and clip of the frame is limited to it). Renderers without it redraw whole frames.
  virtual bool KeepsLastFrame() const { return false; }
  virtual void BeginPartialFrame(Color clear, const Rect& dirty) {
    (void)dirty;
    BeginFrame(clear);
  }
  virtual void Draw(const DrawQuad& q) = 0;
  // Clip subsequent draws to a pixel rect (scroll views); ClearClip ends it.
  virtual void SetClip(const Rect& pixels) = 0;
  virtual void ClearClip() = 0;
  virtual void EndFrame() = 0;  // presents (window) or finishes the frame
  // PNG of the last finished frame; call between frames. Returns false (logged) when unsupported or on
  // I/O failure.
  virtual bool SaveScreenshot(const std::string& path) = 0;
  // True when this renderer draws nothing (the null renderer): callers may skip work.
  virtual bool IsNull() const { return false; }
  // Playback of a recording: the output takes the size the recorded window had. False when it cannot.
  virtual bool Resize(int w, int h) {
    (void)w;
    (void)h;
    return false;
  }
};

}  // namespace engine

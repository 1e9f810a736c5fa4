// SdlRenderer: the two Renderer implementations built on SDL_Renderer.
//
//  - CreateWindowRenderer: a resizable portrait window. Frames are drawn into an offscreen target the size
//    of the window's drawable area, so the last finished frame can be read back at any time between
//    frames (screenshots) and a frame may redraw only what changed. With a GPU the target is copied to
//    the window and presented; without one (SDL's software renderer) only the changed rectangle is
//    copied into the window's framebuffer and sent to the display.
//  - CreateHeadlessRenderer: SDL's software renderer drawing into an RGBA surface. Needs no window and no
//    video driver (the tests still set SDL_VIDEODRIVER=dummy); the output is byte-identical run to run.
// Both draw quads with SDL_RenderGeometry (two triangles, or a fan for radial fills), tint and alpha in
// the vertex colour, alpha blending, and linear texture filtering so scaled art looks smooth. On a
// software renderer, textured quads that are only rotated, scaled or mirrored go through
// SDL_RenderCopyExF instead: SDL's software triangles sample nearest-neighbour and lose a texel.
// Reach the SDL objects (debug panel, golden images) by dynamic_cast to SdlRendererAccess, or AsSdl().
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlRendererAccess {
 public:
  virtual ~SdlRendererAccess() = default;
  // The window, or nullptr for the headless renderer.
  virtual SDL_Window* Window() const = 0;
  // The SDL renderer all drawing goes through; owned by the Renderer.
  virtual SDL_Renderer* SdlHandle() const = 0;
  // Copies the last finished frame (straight RGBA). Call between frames. False (logged) when unavailable.
  virtual bool ReadFrame(Image& out) = 0;
};

// Opens a window of w x h screen points titled `title`; the output size is its drawable size in pixels.
// Tries an accelerated renderer first and falls back to software. Initialises SDL's video subsystem for
// as long as the renderer lives. Returns nullptr (logged) on failure.
std::unique_ptr<Renderer> CreateWindowRenderer(const std::string& title, int w, int h, bool vsync);

// A software renderer onto a w x h RGBA surface. Returns nullptr (logged) on failure.
std::unique_ptr<Renderer> CreateHeadlessRenderer(int w, int h);

// The SDL side of `r`, or nullptr when it is not an SDL renderer (the null renderer).
SdlRendererAccess* AsSdl(Renderer& r);

}  // namespace engine

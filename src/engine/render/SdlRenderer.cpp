// Sections: shared SDL drawing (textures, quads, clip) · headless renderer · window renderer · factories.
#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <filesystem>

#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/QuadGeometry.h"

namespace engine {
namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f)); }

// ---- shared SDL drawing ----

class SdlRendererBase : public Renderer, public SdlRendererAccess {
 public:
  TextureId CreateTexture(int w, int h, const uint8_t* rgba, int pitch) override {
    assert(renderer_ && w > 0 && h > 0);
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
      Log::Error("render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                 " texture: " + SDL_GetError());
      return 0;
    }
    std::vector<uint8_t> blank;
    if (!rgba) {  // static textures start undefined
      blank.assign(static_cast<size_t>(w) * h * 4, 0);
      rgba = blank.data();
      pitch = w * 4;
    }
    SDL_UpdateTexture(t, nullptr, rgba, pitch);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    bool opaque = true;  // every pixel's alpha 255: an upright copy at full alpha needs no blending
    for (int y = 0; y < h && opaque; ++y)
      for (int x = 0; x < w; ++x)
        if (rgba[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4 + 3] != 255) {
          opaque = false;
          break;
        }
    TextureId id = next_++;
    textures_[id] = {t, w, h, opaque};
    return id;
  }

  void DestroyTexture(TextureId id) override {
    auto it = textures_.find(id);
    if (it == textures_.end()) return;
    SDL_DestroyTexture(it->second.tex);
    textures_.erase(it);
  }

  void Draw(const DrawQuad& q) override {
    assert(inFrame_ && "Draw outside BeginFrame/EndFrame");
    SDL_Color c{ToByte(q.tint.r), ToByte(q.tint.g), ToByte(q.tint.b), ToByte(q.tint.a)};
    if (c.a == 0) return;
    const Tex* t = nullptr;
    Rect uv{0, 0, 1, 1};
    if (q.sprite) {
      if (!q.sprite->Valid()) return;
      auto it = textures_.find(q.sprite->texture);
      assert(it != textures_.end() && "sprite's texture was destroyed");
      if (it == textures_.end()) return;
      t = &it->second;
      const Rect& src = q.sprite->source;
      if (src.w > 0 && src.h > 0) uv = {src.x / t->w, src.y / t->h, src.w / t->w, src.h / t->h};
    }
    if (t && software_ && q.fill != FillMethod::Radial360 && DrawRotatedCopy(q, *t, uv, c)) return;
    quad_.clear();
    indices_.clear();
    BuildQuadGeometry(q, uv, quad_, indices_);
    if (indices_.empty()) return;
    if (t) {  // geometry takes its colour from the vertices only
      SDL_SetTextureColorMod(t->tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(t->tex, 255);
      SDL_SetTextureBlendMode(t->tex, SDL_BLENDMODE_BLEND);
    }
    verts_.resize(quad_.size());
    for (size_t i = 0; i < quad_.size(); ++i)
      verts_[i] = {{quad_[i].pos.x, quad_[i].pos.y}, c, {quad_[i].uv.x, quad_[i].uv.y}};
    SDL_RenderGeometry(renderer_, t ? t->tex : nullptr, verts_.data(), static_cast<int>(verts_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
  }

  void SetClip(const Rect& p) override {
    SDL_Rect r = PixelRect(p);
    if (partial_ && !SDL_IntersectRect(&r, &dirty_, &r)) r = SDL_Rect{0, 0, 0, 0};  // clipped away
    SDL_RenderSetClipRect(renderer_, &r);
  }

  void ClearClip() override { SDL_RenderSetClipRect(renderer_, partial_ ? &dirty_ : nullptr); }

  bool SaveScreenshot(const std::string& path) override {
    Image img;
    return ReadFrame(img) && WritePng(path, img);
  }

  SDL_Renderer* SdlHandle() const override { return renderer_; }

 protected:
  // Subclasses call this before destroying the SDL renderer that owns the textures.
  void DestroyAllTextures() {
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.tex);
    textures_.clear();
  }

  static SDL_Rect PixelRect(const Rect& p) {
    int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
    int x1 = static_cast<int>(std::ceil(p.x + p.w)), y1 = static_cast<int>(std::ceil(p.y + p.h));
    return SDL_Rect{x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }

  // A partial frame: only the dirty pixels are cleared, and every later clip stays inside them.
  void ClearPart(Color clear, const Rect& dirty) {
    dirty_ = PixelRect(dirty);
    partial_ = true;
    SDL_RenderSetClipRect(renderer_, &dirty_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderFillRect(renderer_, &dirty_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }

  bool partial_ = false;  // inside a partial frame
  SDL_Rect dirty_{};

  void Clear(Color clear) {
    partial_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // solid quads blend too
  }

  SDL_Renderer* renderer_ = nullptr;
  bool inFrame_ = false;
  // SDL's software triangle filler samples textures nearest-neighbour and stretches the source by one
  // texel, so software renderers draw textured quads that are only rotated, scaled or mirrored through
  // SDL_RenderCopyExF instead (linear filtering, exact texel mapping). Geometry still draws the rest.
  bool software_ = false;

 private:
  struct Tex {
    SDL_Texture* tex;
    int w, h;
    bool opaque;
  };

  // Draws `q` as one rotated, flipped rectangle copy. False when its transform shears (geometry needed).
  bool DrawRotatedCopy(const DrawQuad& q, const Tex& t, const Rect& uv, SDL_Color c) {
    Vec2 ex = q.xf.ApplyVector({1, 0}), ey = q.xf.ApplyVector({0, 1});
    float lx = ex.Length(), ly = ey.Length();
    if (lx == 0 || ly == 0 || q.size.x == 0 || q.size.y == 0) return true;  // nothing visible
    if (std::fabs(Vec2::Dot(ex, ey)) > 1e-4f * lx * ly) return false;
    // The part of the quad (s along local x, t along local y, both 0..1) that the fill keeps.
    float f = q.fill == FillMethod::None ? 1.0f : Clamp01(q.fillAmount);
    if (!(f > 0)) return true;
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    if (q.fill == FillMethod::Horizontal) {
      if (q.fillOrigin == 1) s0 = 1 - f;
      else s1 = f;
    } else if (q.fill == FillMethod::Vertical) {
      if (q.fillOrigin == 1) t0 = 1 - f;
      else t1 = f;
    }
    // Whole texels of the source; the quad is cut to match so the image is not squeezed.
    float u0 = (uv.x + s0 * uv.w) * t.w, u1 = (uv.x + s1 * uv.w) * t.w;
    float v0 = (uv.y + (1 - t1) * uv.h) * t.h, v1 = (uv.y + (1 - t0) * uv.h) * t.h;
    SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)), 0, 0};
    src.w = static_cast<int>(std::lround(u1)) - src.x;
    src.h = static_cast<int>(std::lround(v1)) - src.y;
    if (src.w <= 0 || src.h <= 0) return true;
    float fullU = uv.w * t.w, fullV = uv.h * t.h;
    s0 = (src.x - uv.x * t.w) / fullU;
    s1 = (src.x + src.w - uv.x * t.w) / fullU;
    t1 = 1 - (src.y - uv.y * t.h) / fullV;
    t0 = 1 - (src.y + src.h - uv.y * t.h) / fullV;
    Vec2 centre = q.xf.Apply({((s0 + s1) / 2 - q.pivot.x) * q.size.x, ((t0 + t1) / 2 - q.pivot.y) * q.size.y});
    // Snapped to 1/256 px: a turn's rounding (128 * 0.9999999) must not truncate to 127 and make SDL
    // rescale the image before rotating it.
    auto snap = [](float v) { return std::round(v * 256.0f) / 256.0f; };
    float w = snap(lx * std::fabs(q.size.x) * (s1 - s0)), h = snap(ly * std::fabs(q.size.y) * (t1 - t0));
    // The image's right is the quad's +x; its rows run down the quad's -y. A negative size mirrors too.
    if (q.size.x < 0) ex = -ex;
    if (q.size.y < 0) ey = -ey;
    double angle = std::atan2(ex.y, ex.x);
    Vec2 down{static_cast<float>(-std::sin(angle)), static_cast<float>(std::cos(angle))};
    bool flip = Vec2::Dot(down, -ey) < 0;
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    SDL_SetTextureColorMod(t.tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t.tex, c.a);
    // Blending an opaque pixel gives the pixel itself, so an opaque image copied upright at full alpha
    // is copied without blending (a backdrop redrawn behind a small animation costs a plain copy).
    // Turned copies keep blending: the turn leaves transparent corners around the image.
    const bool upright = !flip && std::fmod(angle * kRad2Deg, 360.0) == 0.0;
    SDL_SetTextureBlendMode(t.tex, t.opaque && c.a == 255 && upright ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopyExF(renderer_, t.tex, &src, &dst, angle * kRad2Deg, nullptr,
                      flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return true;
  }
  std::unordered_map<TextureId, Tex> textures_;
  TextureId next_ = 1;
  // Scratch buffers reused by every Draw.
  std::vector<QuadVertex> quad_;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
};

// ---- headless ----

class HeadlessRenderer final : public SdlRendererBase {
 public:
  bool Init(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
      Log::Error(std::string("render: cannot create the headless surface: ") + SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      Log::Error(std::string("render: cannot create the software renderer: ") + SDL_GetError());
      return false;
    }
    software_ = true;
    return true;
  }
  ~HeadlessRenderer() override {
    DestroyAllTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  int Width() const override { return surface_->w; }
  int Height() const override { return surface_->h; }

  void BeginFrame(Color clear) override {
    assert(!inFrame_ && "BeginFrame twice");
    inFrame_ = true;
    Clear(clear);
  }
  bool KeepsLastFrame() const override { return true; }  // the surface is the frame
  void BeginPartialFrame(Color clear, const Rect& dirty) override {
    assert(!inFrame_ && "BeginFrame twice");
    inFrame_ = true;
    ClearPart(clear, dirty);
  }
  void EndFrame() override {
    assert(inFrame_ && "EndFrame without BeginFrame");
    SDL_RenderFlush(renderer_);  // SDL batches commands; the surface is complete only after this
    SDL_RenderSetClipRect(renderer_, nullptr);
    partial_ = false;
    inFrame_ = false;
  }

  bool ReadFrame(Image& out) override {
    assert(!inFrame_ && "ReadFrame inside a frame");
    out.Resize(surface_->w, surface_->h);
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    const auto* src = static_cast<const uint8_t*>(surface_->pixels);
    for (int y = 0; y < surface_->h; ++y)
      std::copy_n(src + static_cast<size_t>(y) * surface_->pitch, surface_->w * 4, out.At(0, y));
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    return true;
  }

  SDL_Window* Window() const override { return nullptr; }

 private:
  SDL_Surface* surface_ = nullptr;
};

// ---- window ----

// True when the machine has a GPU device a hardware renderer could use (a DRM render node or card). A
// desktop without one (a VM, Xvfb) gets the software renderer without GL ever being loaded.
bool GpuLikely() {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/dev/dri", ec)) {
    std::string n = e.path().filename().string();
    if (n.rfind("renderD", 0) == 0 || n.rfind("card", 0) == 0) return true;
  }
  return false;
}

class WindowRenderer final : public SdlRendererBase {
 public:
  bool Init(const std::string& title, int w, int h, bool vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("render: cannot start SDL video: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    software_ = !GpuLikely();
    if (software_) {
      // No GPU to drive: SDL's software renderer writes straight into the window's framebuffer. Without
      // this hint SDL would still put that framebuffer behind OpenGL and load a whole GL stack (Mesa and
      // its LLVM) to emulate one, doubling the game's memory. An SDL_RENDER_DRIVER or
      // SDL_FRAMEBUFFER_ACCELERATION set by the user still wins (hints at normal priority do not
      // override the environment).
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      Log::Error(std::string("render: cannot open the window: ") + SDL_GetError());
      return false;
    }
    if (software_ && InitWindowSurface()) return true;
    software_ = false;
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | flags);
    if (!renderer_) {
      Log::Warn(std::string("render: no accelerated renderer (") + SDL_GetError() + "), using software");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | flags);
    }
    if (!renderer_) {
      Log::Error(std::string("render: cannot create a renderer: ") + SDL_GetError());
      return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    Log::Info("render: window " + std::to_string(dw) + "x" + std::to_string(dh) + " pixels via " +
              (info.name ? info.name : "?"));
    return true;
  }
  ~WindowRenderer() override {
    DestroyAllTextures();
    if (frame_) SDL_DestroyTexture(frame_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (base_) SDL_FreeSurface(base_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Inside a frame this is the frame's size (SDL reports the target's); between frames, the drawable's.
  int Width() const override { return OutputSize().first; }
  int Height() const override { return OutputSize().second; }

  void BeginFrame(Color clear) override {
    assert(!inFrame_ && "BeginFrame twice");
    inFrame_ = true;
    auto [w, h] = OutputSize();
    if (w != frameW_ || h != frameH_) ResizeFrame(w, h);
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
    Clear(clear);
  }
  // The offscreen frame holds the last finished frame (the window's own buffer may not).
  bool KeepsLastFrame() const override { return frame_ != nullptr; }
  void BeginPartialFrame(Color clear, const Rect& dirty) override {
    auto [w, h] = OutputSize();
    if (!frame_ || w != frameW_ || h != frameH_) return BeginFrame(clear);
    assert(!inFrame_ && "BeginFrame twice");
    inFrame_ = true;
    SDL_SetRenderTarget(renderer_, frame_);
    ClearPart(clear, dirty);
  }

  void EndFrame() override {
    assert(inFrame_ && "EndFrame without BeginFrame");
    inFrame_ = false;
    const bool partial = partial_;
    partial_ = false;
    if (surfaceWindow_) return PresentToWindowSurface(partial);
    if (frame_) {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderSetClipRect(renderer_, nullptr);
      SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
  }

  bool ReadFrame(Image& out) override {
    assert(!inFrame_ && "ReadFrame inside a frame");
    if (!frame_) {
      Log::Warn("render: no finished frame to read (no offscreen target on this renderer)");
      return false;
    }
    out.Resize(frameW_, frameH_);
    SDL_SetRenderTarget(renderer_, frame_);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), frameW_ * 4);
    SDL_SetRenderTarget(renderer_, nullptr);
    if (rc != 0) {
      Log::Error(std::string("render: cannot read the frame back: ") + SDL_GetError());
      return false;
    }
    return true;
  }

  SDL_Window* Window() const override { return window_; }

 private:
  std::pair<int, int> OutputSize() const {
    int w = 0, h = 0;
    if (surfaceWindow_)
      SDL_GetWindowSizeInPixels(window_, &w, &h);
    else
      SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {w, h};
  }

  // The software path: SDL's software renderer draws into the offscreen frame (its base surface is a
  // placeholder: every frame has the frame as target), and each frame copies only the pixels it changed
  // into the window's own framebuffer and hands just that rectangle to the display. An idle screen with
  // one small animation then moves a few kilobytes a frame instead of the whole window.
  bool InitWindowSurface() {
    if (!SDL_GetWindowSurface(window_)) {
      Log::Warn(std::string("render: no window framebuffer (") + SDL_GetError() + "), trying an SDL renderer");
      return false;
    }
    base_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (base_) renderer_ = SDL_CreateSoftwareRenderer(base_);
    if (!renderer_) {
      Log::Warn(std::string("render: cannot create the software renderer (") + SDL_GetError() + ")");
      if (base_) SDL_FreeSurface(base_);
      base_ = nullptr;
      return false;
    }
    surfaceWindow_ = true;
    auto [w, h] = OutputSize();
    Log::Info("render: window " + std::to_string(w) + "x" + std::to_string(h) +
              " pixels via software, presenting changed rectangles");
    return true;
  }

  void PresentToWindowSurface(bool partial) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderFlush(renderer_);
    SDL_Surface* ws = SDL_GetWindowSurface(window_);  // remade by SDL after a resize
    if (!ws || !frame_) {
      if (!presentWarned_)
        Log::Error(std::string("render: nothing can be shown in the window (") +
                   (ws ? "no offscreen frame" : SDL_GetError()) + ")");
      presentWarned_ = true;
      return;
    }
    SDL_Rect r{0, 0, std::min(ws->w, frameW_), std::min(ws->h, frameH_)};
    if (partial && !SDL_IntersectRect(&r, &dirty_, &r)) return;  // nothing on screen changed
    if (SDL_MUSTLOCK(ws)) SDL_LockSurface(ws);
    auto* dst = static_cast<uint8_t*>(ws->pixels) + static_cast<size_t>(r.y) * ws->pitch +
                static_cast<size_t>(r.x) * ws->format->BytesPerPixel;
    int rc = SDL_RenderReadPixels(renderer_, &r, ws->format->format, dst, ws->pitch);
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    if (rc != 0) {
      if (!presentWarned_) Log::Error(std::string("render: cannot copy the frame to the window: ") + SDL_GetError());
      presentWarned_ = true;
      return;
    }
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }

  void ResizeFrame(int w, int h) {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    frameW_ = w;
    frameH_ = h;
    if (!SDL_RenderTargetSupported(renderer_) || w <= 0 || h <= 0) return;  // draw straight to the window
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!frame_) {
      Log::Warn(std::string("render: no offscreen frame (") + SDL_GetError() +
                "); drawing straight to the window, screenshots unavailable");
      return;
    }
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  }

  SDL_Window* window_ = nullptr;
  SDL_Surface* base_ = nullptr;   // software path: the renderer's placeholder surface
  bool surfaceWindow_ = false;    // software path: frames reach the window through its framebuffer
  bool presentWarned_ = false;    // a failure to show a frame is logged once
  SDL_Texture* frame_ = nullptr;
  int frameW_ = -1, frameH_ = -1;  // size the offscreen frame was last made for
  bool videoStarted_ = false;
};

// Our textures set linear filtering themselves; the hint covers textures others create on the same
// SDL renderer (the debug panel's).
void UseLinearFiltering() { SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1"); }

}  // namespace

// ---- factories ----

std::unique_ptr<Renderer> CreateWindowRenderer(const std::string& title, int w, int h, bool vsync) {
  assert(w > 0 && h > 0);
  UseLinearFiltering();
  auto r = std::make_unique<WindowRenderer>();
  if (!r->Init(title, w, h, vsync)) return nullptr;
  return r;
}

std::unique_ptr<Renderer> CreateHeadlessRenderer(int w, int h) {
  assert(w > 0 && h > 0);
  UseLinearFiltering();
  auto r = std::make_unique<HeadlessRenderer>();
  if (!r->Init(w, h)) return nullptr;
  return r;
}

SdlRendererAccess* AsSdl(Renderer& r) { return dynamic_cast<SdlRendererAccess*>(&r); }

}  // namespace engine

// A real game frame drawn headless against a bare SDL loop making the same draws.
//
// BM_GameFrameHeadless steps the game scene (level 8, the target turning, the built-in player throwing)
// with the headless software renderer at the game's headless size. While it runs, a recording renderer
// keeps the last frame's quads: each texture's pixels and each quad's place, size and turn.
// BM_BareSdlSameDraws then replays exactly those quads with plain SDL calls onto a surface of the same
// size: no scene, no engine. The ratio of the two medians of one run is what the engine adds on top of
// SDL's own drawing (target <= 1.3):
//   vostrel_bench --benchmark_filter='GameFrameHeadless|BareSdlSameDraws' --benchmark_repetitions=5
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "GameSceneBench.h"
#include "engine/render/SdlRenderer.h"

using namespace engine;

namespace {

constexpr int kW = 360, kH = 640;  // the game's headless output

// One quad as SDL would be asked to copy it: source texel rect, destination centre, size and turn.
struct BareQuad {
  TextureId tex = 0;  // 0: a solid rectangle
  SDL_Rect src{};
  float cx = 0, cy = 0, w = 0, h = 0, deg = 0;
  SDL_Color color{255, 255, 255, 255};
};

struct Capture {
  std::map<TextureId, std::pair<std::pair<int, int>, std::vector<uint8_t>>> textures;
  std::vector<BareQuad> frame, building;
};
Capture g_capture;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::fmin(1.f, std::fmax(0.f, v)) * 255)); }

// Forwards to the headless renderer and remembers what it was asked.
class RecordingRenderer : public Renderer {
 public:
  explicit RecordingRenderer(std::unique_ptr<Renderer> inner) : inner_(std::move(inner)) {}
  int Width() const override { return inner_->Width(); }
  int Height() const override { return inner_->Height(); }
  TextureId CreateTexture(int w, int h, const uint8_t* rgba, int pitch) override {
    TextureId id = inner_->CreateTexture(w, h, rgba, pitch);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    if (rgba)
      for (int y = 0; y < h; ++y) std::copy_n(rgba + static_cast<size_t>(y) * pitch, w * 4, &px[static_cast<size_t>(y) * w * 4]);
    g_capture.textures[id] = {{w, h}, std::move(px)};
    return id;
  }
  void DestroyTexture(TextureId id) override { inner_->DestroyTexture(id); }
  void BeginFrame(Color c) override {
    g_capture.building.clear();
    inner_->BeginFrame(c);
  }
  void Draw(const DrawQuad& q) override {
    BareQuad b;
    Vec2 ex = q.xf.ApplyVector({1, 0}), ey = q.xf.ApplyVector({0, 1});
    b.w = ex.Length() * std::fabs(q.size.x);
    b.h = ey.Length() * std::fabs(q.size.y);
    Vec2 c = q.xf.Apply({(0.5f - q.pivot.x) * q.size.x, (0.5f - q.pivot.y) * q.size.y});
    b.cx = c.x;
    b.cy = c.y;
    b.deg = std::atan2(ex.y, ex.x) * kRad2Deg;
    b.color = {Byte(q.tint.r), Byte(q.tint.g), Byte(q.tint.b), Byte(q.tint.a)};
    if (q.sprite && q.sprite->Valid()) {
      b.tex = q.sprite->texture;
      const Rect& s = q.sprite->source;
      b.src = {static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.w), static_cast<int>(s.h)};
    }
    g_capture.building.push_back(b);
    inner_->Draw(q);
  }
  void SetClip(const Rect& r) override { inner_->SetClip(r); }
  void ClearClip() override { inner_->ClearClip(); }
  void EndFrame() override {
    g_capture.frame = g_capture.building;
    inner_->EndFrame();
  }
  bool SaveScreenshot(const std::string& p) override { return inner_->SaveScreenshot(p); }

 private:
  std::unique_ptr<Renderer> inner_;
};

void BM_GameFrameHeadless(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto inner = CreateHeadlessRenderer(kW, kH);
  if (!inner) {
    state.SkipWithError("no headless renderer");
    return;
  }
  RecordingRenderer renderer(std::move(inner));
  GameSceneBench game(renderer, true);
  if (!game.ok()) {
    state.SkipWithError("GameScene did not load");
    return;
  }
  const int64_t presented = game.graphics().FramesPresented();
  for (auto _ : state) game.Frames(1);
  state.counters["quads"] = static_cast<double>(g_capture.frame.size());
  state.counters["presented"] =
      static_cast<double>(game.graphics().FramesPresented() - presented) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameFrameHeadless)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_BareSdlSameDraws(benchmark::State& state) {
  if (g_capture.frame.empty()) {
    state.SkipWithError("run BM_GameFrameHeadless first (same invocation): it records the frame");
    return;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    state.SkipWithError("no software renderer");
    return;
  }
  std::map<TextureId, SDL_Texture*> tex;
  for (auto& [id, t] : g_capture.textures) {
    SDL_Texture* s = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, t.first.first, t.first.second);
    if (!s) continue;
    SDL_UpdateTexture(s, nullptr, t.second.data(), t.first.first * 4);
    SDL_SetTextureBlendMode(s, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(s, SDL_ScaleModeLinear);
    tex[id] = s;
  }
  const std::vector<BareQuad> quads = g_capture.frame;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const BareQuad& q : quads) {
      SDL_FRect dst{q.cx - q.w / 2, q.cy - q.h / 2, q.w, q.h};
      auto it = q.tex ? tex.find(q.tex) : tex.end();
      if (it == tex.end()) {
        SDL_SetRenderDrawColor(r, q.color.r, q.color.g, q.color.b, q.color.a);
        SDL_RenderFillRectF(r, &dst);
        continue;
      }
      SDL_SetTextureColorMod(it->second, q.color.r, q.color.g, q.color.b);
      SDL_SetTextureAlphaMod(it->second, q.color.a);
      SDL_RenderCopyExF(r, it->second, q.src.w > 0 ? &q.src : nullptr, &dst, q.deg, nullptr, SDL_FLIP_NONE);
    }
    SDL_RenderFlush(r);
  }
  state.counters["quads"] = static_cast<double>(quads.size());
  for (auto& [id, t] : tex) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_BareSdlSameDraws)->Unit(benchmark::kMicrosecond);

}  // namespace

// Software-rendered frame cost: our headless renderer against a bare SDL software-renderer loop drawing
// the same 50 rotating 128x128 sprites onto a 720x1280 surface. Compare the medians of
//   vostrel_bench --benchmark_filter='Frame50' --benchmark_repetitions=5
// (target: BM_HeadlessFrame50 / BM_BareSdlFrame50 <= 1.3).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/render/SdlRenderer.h"

namespace {

constexpr int kW = 720, kH = 1280, kSprites = 50, kTex = 128;

// A round badge with a soft edge and a darker rim: alpha and colour both vary, like real art.
std::vector<uint8_t> BadgePixels() {
  std::vector<uint8_t> px(kTex * kTex * 4);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      float dx = x + 0.5f - kTex / 2.0f, dy = y + 0.5f - kTex / 2.0f, d = std::sqrt(dx * dx + dy * dy);
      float a = std::fmin(1.0f, std::fmax(0.0f, kTex / 2.0f - d));
      uint8_t* p = &px[(y * kTex + x) * 4];
      bool rim = d > kTex / 2.0f - 10;
      p[0] = rim ? 150 : 250;
      p[1] = rim ? 90 : static_cast<uint8_t>(120 + x);
      p[2] = rim ? 20 : 40;
      p[3] = static_cast<uint8_t>(a * 255);
    }
  return px;
}

// Sprite i's centre and angle (degrees, counter-clockwise) in frame f.
void Place(int i, int f, float& x, float& y, float& deg) {
  x = 80.0f + (i % 5) * 140.0f;
  y = 70.0f + (i / 5) * 120.0f;
  deg = i * 7.2f + f * 3.0f;
}

void BM_HeadlessFrame50(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto r = engine::CreateHeadlessRenderer(kW, kH);
  if (!r) {
    state.SkipWithError("no headless renderer");
    return;
  }
  std::vector<uint8_t> px = BadgePixels();
  engine::Sprite s;
  s.texture = r->CreateTexture(kTex, kTex, px.data(), kTex * 4);
  s.size = {kTex, kTex};
  int frame = 0;
  for (auto _ : state) {
    r->BeginFrame({0.1f, 0.15f, 0.2f, 1});
    for (int i = 0; i < kSprites; ++i) {
      float x, y, deg;
      Place(i, frame, x, y, deg);
      engine::DrawQuad q;
      q.sprite = &s;
      q.size = s.size;
      q.xf = engine::Affine{1, 0, 0, -1, x, y} * engine::Affine::TRS({0, 0}, deg, {1, 1});
      r->Draw(q);
    }
    r->EndFrame();
    ++frame;
  }
}
BENCHMARK(BM_HeadlessFrame50)->Unit(benchmark::kMicrosecond);

void BM_BareSdlFrame50(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    state.SkipWithError("no software renderer");
    return;
  }
  std::vector<uint8_t> px = BadgePixels();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
  SDL_UpdateTexture(t, nullptr, px.data(), kTex * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  int frame = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 26, 38, 51, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < kSprites; ++i) {
      float x, y, deg;
      Place(i, frame, x, y, deg);
      SDL_FRect dst{x - kTex / 2.0f, y - kTex / 2.0f, kTex, kTex};
      SDL_RenderCopyExF(r, t, nullptr, &dst, -deg, nullptr, SDL_FLIP_NONE);  // SDL turns clockwise
    }
    SDL_RenderFlush(r);
    ++frame;
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_BareSdlFrame50)->Unit(benchmark::kMicrosecond);

}  // namespace

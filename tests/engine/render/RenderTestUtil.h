// Helpers shared by the render tests: the dummy video driver, a log capture, pixel access and transforms.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"

namespace render_test {

// Set before anything can start SDL video: the tests never need a display.
inline const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

// Collects warning and error lines while alive.
struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    engine::Log::SetSink([this](engine::LogLevel l, const std::string& s) {
      if (l >= engine::LogLevel::Warn) lines.push_back(s);
    });
  }
  ~LogCapture() { engine::Log::SetSink(nullptr); }
  int Count(const std::string& needle) const {
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
};

struct Rgba {
  int r, g, b, a;
};

inline Rgba PixelAt(const engine::Image& img, int x, int y) {
  const uint8_t* p = img.At(x, y);
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tol = 2) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << "," << got.a
                                       << ") want (" << want.r << "," << want.g << "," << want.b << ","
                                       << want.a << ")";
}

// Local (y up) -> output pixels (y down): rotate `deg` counter-clockwise, scale, place at `center`.
inline engine::Affine ToScreen(engine::Vec2 center, float deg = 0, engine::Vec2 scale = {1, 1}) {
  engine::Affine flip{1, 0, 0, -1, center.x, center.y};
  return flip * engine::Affine::TRS({0, 0}, deg, scale);
}

inline engine::Image ReadFrame(engine::Renderer& r) {
  engine::Image img;
  auto* sdl = engine::AsSdl(r);
  EXPECT_NE(sdl, nullptr);
  if (sdl) {
    EXPECT_TRUE(sdl->ReadFrame(img));
  }
  return img;
}

}  // namespace render_test

// Golden images: compares a rendered frame with tests/data/golden/NAME.png.
//
// Passes when at least 99.9% of the pixels are within 8 per channel: the software renderer repeats itself
// exactly, so the slack is only for library updates, while a sprite drawn behind instead of in front, a
// missing label or a moved button still fails. On a mismatch this run's frame is written next to the
// build (NAME_actual.png) for a look. VOSTREL_UPDATE_GOLDEN=1 rewrites the golden from this run (on
// purpose only, never to make a failure go away) and skips the comparison.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"

namespace engine::test {

inline void ExpectMatchesGolden(const Image& got, const std::string& name) {
  const std::string golden = std::string(VOSTREL_TEST_DATA) + "/golden/" + name + ".png";
  const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(golden, got));
    GTEST_SKIP() << "golden image rewritten: " << golden << " (look at it before committing)";
  }
  Image want;
  ASSERT_TRUE(ReadPng(golden, want)) << "no golden image " << golden << "; run once with VOSTREL_UPDATE_GOLDEN=1";
  ASSERT_EQ(want.width, got.width) << name;
  ASSERT_EQ(want.height, got.height) << name;
  int off = 0, worst = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const uint8_t* a = got.At(x, y);
      const uint8_t* b = want.At(x, y);
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
      worst = std::max(worst, d);
      off += d > 8;
    }
  const int total = got.width * got.height;
  if (off > total / 1000) {
    const std::string actual = std::string(VOSTREL_BIN_DIR) + "/" + name + "_actual.png";
    WritePng(actual, got);
    ADD_FAILURE() << name << ": " << off << " of " << total << " pixels differ by more than 8 (worst " << worst
                  << "); this run's frame: " << actual;
  }
}

// Reads the last finished frame of an SDL renderer (headless or window) and compares it as above.
inline void ExpectFrameMatchesGolden(Renderer& renderer, const std::string& name) {
  Image got;
  auto* sdl = AsSdl(renderer);
  ASSERT_NE(sdl, nullptr) << name << ": not an SDL renderer";
  ASSERT_TRUE(sdl->ReadFrame(got)) << name;
  ExpectMatchesGolden(got, name);
}

}  // namespace engine::test

// The golden image: a small scene (world sprites in sorting order, a radial fill, text with markup and
// a button) drawn headless at 360x640 must match tests/data/golden/fixture.png within a small per-pixel
// tolerance. On a mismatch the frame is written next to the build for a look. Regenerate on purpose
// only, never to make a failure go away: VOSTREL_UPDATE_GOLDEN=1 writes the golden from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {
class SceneGolden : public DrawWorld {};
}  // namespace

TEST_F(SceneGolden, FixtureSceneMatchesItsGoldenImage) {
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("fixture", &error)) << error;
  Image got = Frame();
  ASSERT_EQ(got.width, 360);
  ASSERT_EQ(got.height, 640);

  const std::string golden = std::string(VOSTREL_TEST_DATA) + "/golden/fixture.png";
  const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(WritePng(golden, got));
    GTEST_SKIP() << "golden image rewritten: " << golden << " (look at it before committing)";
  }
  Image want;
  ASSERT_TRUE(ReadPng(golden, want)) << "no golden image; run once with VOSTREL_UPDATE_GOLDEN=1";
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);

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
  // At least 99.9% of the pixels within 8 per channel: the software renderer repeats itself exactly, so
  // the slack is only for library updates, and a knife drawn behind instead of in front still fails.
  const bool ok = off <= total / 1000;
  if (!ok) {
    const std::string actual = std::string(VOSTREL_BIN_DIR) + "/fixture_actual.png";
    WritePng(actual, got);
    ADD_FAILURE() << off << " of " << total << " pixels differ by more than 8 (worst " << worst
                  << "); this run's frame: " << actual;
  }
}

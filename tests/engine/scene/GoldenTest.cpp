// The golden image: a small scene (world sprites in sorting order, a radial fill, text with markup and
// a button) drawn headless at 360x640 must match tests/data/golden/fixture.png within a small per-pixel
// tolerance. On a mismatch the frame is written next to the build for a look. Regenerate on purpose
// only, never to make a failure go away: VOSTREL_UPDATE_GOLDEN=1 writes the golden from this run.
#include <gtest/gtest.h>

#include "harness/Golden.h"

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

  engine::test::ExpectMatchesGolden(got, "fixture");
}

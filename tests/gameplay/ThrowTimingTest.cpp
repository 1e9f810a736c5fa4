// The knife leaves in the frame of the tap, from where it is drawn: no frame passes between the tap and
// the knife's motion, also while it still slides in under the launch point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "gameplay/Knife.h"

using playtest::PlayWorld;

namespace {

struct Throw {
  bool thrown = false;
  float drawnY = 0;     // where the knife was drawn just before the tap's frame
  float tapFrame = 0;   // how far it rose in the tap's frame
  float nextFrame = 0;  // and in the frame after
};

// A tap `frames` frames after the first knife appeared (0: in the very next frame), through the input
// module as a finger's tap arrives.
Throw TapAfter(int frames) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GameManager::SetPlayerPower(20);
  GamePlayManager* gm = w.Load();
  Throw r;
  if (!gm) return r;
  Knife* k = nullptr;
  for (int i = 0; i < 240 && !(k = gm->currentKnife.Get()); ++i) w.h.Step();
  if (!k || k->isFire) return r;
  for (int i = 0; i < frames; ++i) w.h.Step();
  r.drawnY = k->transform()->position().y;
  engine::Input::InjectTapCanvas({0, -120});
  w.h.Step();
  r.thrown = k->isFire;
  const float y1 = k->transform()->position().y;
  w.h.Step();
  r.tapFrame = y1 - r.drawnY;
  r.nextFrame = k->transform()->position().y - y1;
  return r;
}

}  // namespace

TEST(ThrowTiming, TheKnifeMovesInTheFrameOfTheTapWhileItSlidesInAndAfter) {
  // The slide-in lasts 0.1 s (six frames); the last row taps a knife at rest.
  std::vector<Throw> rows;
  for (int f = 0; f <= 6; ++f) rows.push_back(TapAfter(f));
  const Throw& rest = rows.back();
  ASSERT_TRUE(rest.thrown);
  ASSERT_GT(rest.tapFrame, 1) << "a knife at rest leaves in the frame of the tap";
  for (int f = 0; f <= 6; ++f) {
    SCOPED_TRACE("tap " + std::to_string(f) + " frames after the knife appeared");
    const Throw& r = rows[static_cast<size_t>(f)];
    ASSERT_TRUE(r.thrown);
    // The same flight from wherever it was drawn: not the slide's few units, not a jump to the slide's end.
    EXPECT_NEAR(r.tapFrame, rest.tapFrame, 0.05f * rest.tapFrame);
    EXPECT_NEAR(r.nextFrame, rest.nextFrame, 0.05f * rest.nextFrame);
  }
  // Early taps really were mid-slide: the knife was drawn below its rest under the launch point.
  EXPECT_LT(rows[0].drawnY, rest.drawnY - 1);
}

// The knife leaves in the frame of the tap: no frame passes between the tap and the knife's motion.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "gameplay/Knife.h"

using playtest::PlayWorld;

TEST(ThrowTiming, TheKnifeMovesInTheFrameOfTheTap) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GameManager::SetPlayerPower(20);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  Knife* k = nullptr;
  for (int i = 0; i < 240; ++i) {
    k = gm->currentKnife.Get();
    if (k && !k->isFire && std::abs(k->transform()->localPosition.y) < 1e-3) break;
    w.h.Step();
  }
  ASSERT_TRUE(k && !k->isFire) << "no knife loaded";
  const float y0 = k->transform()->position().y;
  engine::Input::InjectTapCanvas({0, -120});
  w.h.Step();
  ASSERT_TRUE(k->isFire) << "the tap threw it";
  EXPECT_GT(k->transform()->position().y, y0 + 1) << "the knife waited a frame after the tap";
}

// The real game scene played headless with taps: the first stage of the first level cleared, a life
// lost on a stuck knife, and the stages played on to the boss banner and the boss target.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/UIText.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "gameplay/Knife.h"
#include "state/LocalDataTool.h"

using playtest::PlayWorld;

namespace {

// A tap in the middle of the screen, away from every control.
void Tap(PlayWorld& w) {
  engine::Input::InjectTapCanvas({0, -120});
  w.h.Step();
}

// Waits (at most `limit` seconds, and no longer than the stage lasts) until a knife is loaded and has
// slid into place.
bool WaitForKnife(PlayWorld& w, GamePlayManager* gm, double limit = 3) {
  const int stage = GameManager::Stage();
  for (double t = 0; t < limit && GameManager::Stage() == stage; t += 1.0 / 60) {
    Knife* k = gm->currentKnife.Get();
    if (k && !k->isFire && gm->KnifeSpawnPoint->childCount() == 1 && std::abs(k->transform()->localPosition.y) < 1e-3)
      return true;
    w.h.Step();
  }
  return false;
}

// Throws knives spaced apart until the current target bursts and the next stage begins.
bool ClearStage(PlayWorld& w, GamePlayManager* gm) {
  const int stage = GameManager::Stage();
  for (int throws = 0; throws < 40 && GameManager::Stage() == stage; ++throws) {
    if (!WaitForKnife(w, gm, 4)) break;
    w.h.StepSeconds(0.45);  // the target turns on so the knives land apart
    Tap(w);
  }
  for (int i = 0; i < 60 * 4 && GameManager::Stage() == stage; ++i) w.h.Step();
  return GameManager::Stage() == stage + 1;
}

}  // namespace

TEST(GamePlayManagerPlay, TapsClearAStageLoseALifeOnAStuckKnifeAndReachTheBoss) {
  PlayWorld w(/*fixtureTargets=*/false);
  GameManager::SetLevel(1);
  for (int step : {1, 2, 3, 4}) GameManager::SetGuideStatusByStage(step);
  GameManager::SetPlayerPower(20);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(w.TargetName(), gm->GuideCircle);
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  ASSERT_GE(T, 3);

  // Stage 1: every knife sticks and the target bursts; the stage's energy is charged.
  ASSERT_TRUE(ClearStage(w, gm)) << "stage 1 was not cleared";
  EXPECT_EQ(GameManager::PlayerPower(), 19);
  EXPECT_EQ(GameManager::CurrentLife(), 3);
  w.h.StepSeconds(0.5);
  ASSERT_TRUE(gm->currentCircle);

  // Stage 2: a second knife thrown one full turn of the target after the first strikes it.
  ASSERT_TRUE(WaitForKnife(w, gm));
  const Circle* circle = gm->currentCircle.Get();
  ASSERT_EQ(circle->randomRotation.size(), 1u) << "the tutorial target turns at one steady speed";
  const auto& step = circle->randomRotation[0];
  const double turn = std::abs(360.0 / step.z * step.time);  // seconds for one full turn
  bool lost = false;
  for (int tries = 0; tries < 3 && !lost; ++tries) {
    const double first = engine::Time::time();
    Tap(w);
    ASSERT_TRUE(WaitForKnife(w, gm));
    while (engine::Time::time() + 1e-6 < first + turn) w.h.Step();
    Tap(w);
    for (int i = 0; i < 60 && !lost; ++i) {
      w.h.Step();
      lost = GameManager::CurrentLife() == 2;
    }
    if (!lost) {
      ASSERT_TRUE(WaitForKnife(w, gm));
    }
  }
  ASSERT_TRUE(lost) << "no knife struck a stuck knife";
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_TRUE(gm->loseHeart->activeSelf());

  // The lost knife is returned to the supply: the stage still clears, then on to the boss.
  ASSERT_TRUE(ClearStage(w, gm)) << "stage 2 was not cleared";
  while (GameManager::Stage() < T) {
    w.h.StepSeconds(0.5);
    ASSERT_TRUE(ClearStage(w, gm)) << "stage " << GameManager::Stage() << " was not cleared";
  }
  ASSERT_EQ(GameManager::Stage(), T);
  EXPECT_GT(gm->canvasDown->childCount(), 0) << "the boss banner is up";
  w.h.StepSeconds(1.6);
  EXPECT_EQ(w.TargetName(), gm->GuidBoss);
  EXPECT_EQ(gm->lblStage->text, "Boss");
  EXPECT_EQ(GameManager::CurrentLife(), 2);
}

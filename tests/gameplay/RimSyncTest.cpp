// The real targets of levels 2-14, every stage, several seeds, nobody tapping: while a target grows in
// (and while it holds still, as stages whose rotation starts with a hold do) the bodies on its rim sit
// where their pictures are drawn, nothing on the rim touches a knife placed before play, no life is lost
// and nothing reaches the balance box.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/random/Random.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManagerTestKit.h"

using playtest::PlayWorld;

namespace {

struct StageRun {
  int rimBodies = 0;       // kinematic bodies under the target (stuck knives, pickups, bombs)
  int checkedSteps = 0;    // physics steps whose body poses were compared
  float worstOffset = 0;   // largest distance (world units) between a rim body and its picture
  std::string worstWhat;
  int totalStage = 0;
  bool grewIn = false;     // the target started small (the grow-in ran)
  int lifeBefore = 0, lifeAfter = 0;
  int goldsInBox = 0;
  float moneysInBox = 0;
};

// Plays `stage` of `level` with the engine generator seeded `seed`, for two seconds with no tap.
StageRun RunStage(int level, int stage, uint64_t seed) {
  PlayWorld w(/*fixtureTargets=*/false);
  // Art sizes come from the renderer's sprite cache: without one the targets keep scale 1 (no grow-in).
  std::unique_ptr<engine::Renderer> renderer = engine::CreateHeadlessRenderer(180, 320);
  EXPECT_TRUE(renderer);
  if (!renderer) return {};
  auto graphics = engine::Graphics::Install(*w.h.world, *renderer, engine::Content::Root());
  engine::Random::InstallEngine(std::make_shared<engine::EngineGenerator>(seed));
  GameManager::SetLevel(level);
  for (int step : {1, 2, 3, 4}) GameManager::SetGuideStatusByStage(step);
  GameManager::SetPlayerPower(50);
  GamePlayManager* gm = w.Load();
  StageRun r;
  if (!gm) return r;
  r.totalStage = GameManager::GetCurrentLevelStageConfig().totalStage;
  if (stage > r.totalStage) return r;
  if (stage > 1) {
    if (Circle* c = gm->currentCircle.Get()) c->destroyMeAndAllKnives();
    gm->currentCircle = nullptr;
    w.h.Step();
    GameManager::SetStage(stage);
    gm->SpawnCircle();
  }
  r.lifeBefore = GameManager::CurrentLife();
  engine::Physics2D& phys = engine::Physics2D::Get();

  // Right after each frame's physics steps the transforms still hold the poses drawn last frame: the
  // bodies the steps used must be there too.
  int lastStep = phys.StepCount();
  auto prev = w.h.world->Hooks().contacts;
  w.h.world->Hooks().contacts = [&, prev] {
    if (prev) prev();
    if (phys.StepCount() == lastStep) return;
    lastStep = phys.StepCount();
    Circle* c = gm->currentCircle.Get();
    if (!c) return;
    std::vector<engine::Rigidbody2D*> bodies;
    c->gameObject()->GetComponentsInChildren(bodies, false);
    int rim = 0;
    for (engine::Rigidbody2D* rb : bodies) {
      if (rb->transform() == c->transform() || rb->bodyType() != engine::RigidbodyType2D::Kinematic) continue;
      ++rim;
      const engine::Vec2 d = rb->position() - rb->transform()->position();
      const float off = std::sqrt(d.x * d.x + d.y * d.y);
      if (off > r.worstOffset) {
        r.worstOffset = off;
        r.worstWhat = rb->gameObject()->name();
      }
    }
    r.rimBodies = std::max(r.rimBodies, rim);
    ++r.checkedSteps;
  };
  bool grew = false;
  if (Circle* c = gm->currentCircle.Get()) grew = c->transform()->localScale.x < 0.5f;
  w.h.StepSeconds(2.0);
  r.grewIn = grew;
  w.h.world->Hooks().contacts = prev;
  r.lifeAfter = GameManager::CurrentLife();
  r.goldsInBox = BalanceBox::inBoxGolds();
  r.moneysInBox = BalanceBox::inboxMoneys();
  return r;
}

}  // namespace

// One case per level, so the levels run side by side.
class RimSync : public ::testing::TestWithParam<int> {};

TEST_P(RimSync, RimBodiesSitOnTheirPicturesAndNothingIsHitWithoutATap) {
  const int level = GetParam();
  int stagesWithRimBodies = 0;
  const int totalStage = RunStage(level, 1, 1).totalStage;
  ASSERT_GT(totalStage, 0) << "level " << level;
  for (int stage = 1; stage <= totalStage; ++stage)
    for (uint64_t seed : {3u, 17u, 101u}) {
      SCOPED_TRACE("level " + std::to_string(level) + " stage " + std::to_string(stage) + " seed " +
                   std::to_string(seed));
      const StageRun r = RunStage(level, stage, seed);
      ASSERT_GT(r.checkedSteps, 60);
      EXPECT_TRUE(r.grewIn) << "the target grows in from a small scale";
      if (r.rimBodies > 0) ++stagesWithRimBodies;
      EXPECT_LE(r.worstOffset, 1.0f) << r.worstWhat << " is away from its picture";
      EXPECT_EQ(r.lifeAfter, r.lifeBefore) << "a life was lost with no knife thrown";
      EXPECT_EQ(r.goldsInBox, 0) << "gold collected with no knife thrown";
      EXPECT_EQ(r.moneysInBox, 0.0f) << "cash collected with no knife thrown";
    }
  // The checks above mean little on empty rims: at least one run in three has bodies on it.
  EXPECT_GE(stagesWithRimBodies, totalStage) << "the real targets put bodies on their rims";
}

INSTANTIATE_TEST_SUITE_P(Levels, RimSync, ::testing::Range(2, 15),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

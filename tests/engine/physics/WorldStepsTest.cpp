// Box2D's step is left out when it has nothing to do: every body asleep and nothing placed, made or
// taken away since the last one; with no dynamic body at all, only the bodies placed are taken note of.
// What is left out must never be missed: a transform moved by code between steps still reaches Box2D,
// one that did not move is not pushed, and contacts found after quiet steps are the ones a step at
// every frame finds.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "harness/Harness.h"
#include "engine/physics/PhysicsTestSupport.h"

using namespace engine;
using namespace engine::test;

namespace {

class WorldSteps : public ::testing::Test {
 protected:
  Harness h;
  Physics2D& phys = Physics2D::Install(*h.world);

  // Frames until `pred` holds (or -1 after `maxFrames`).
  template <class Pred>
  int StepUntil(Pred pred, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      h.Step();
      if (pred()) return i + 1;
    }
    return -1;
  }
};

TEST_F(WorldSteps, ABoxAsleepOnTheFloorTakesNoStepUntilCodeMovesIt) {
  GameObject* floor = MakeObject("Floor", {0, 0});
  AddBox(floor, {400, 20});  // a bare collider: its own static body, top at y = 10
  GameObject* box = MakeObject("Box", {0, 100});
  Rigidbody2D* rb = AddBody(box, RigidbodyType2D::Dynamic);
  AddBox(box, {40, 40});
  auto* probe = box->AddComponent<ContactProbe>();
  ASSERT_GT(StepUntil([&] { return !rb->IsAwake(); }), 0) << "Box2D puts a box at rest to sleep";
  EXPECT_EQ(probe->collisions, 1);
  const float rest = box->transform()->position().y;
  EXPECT_NEAR(rest, 30, 2.0f) << "on the floor (Box2D keeps the shapes' skins apart)";

  // Asleep and untouched: frames go on, Box2D's steps do not, and nothing is placed.
  const int steps = phys.WorldStepCount(), placed = phys.PlacementCount(), frames = phys.StepCount();
  h.Step(30);
  EXPECT_EQ(phys.StepCount(), frames + 30);
  EXPECT_EQ(phys.WorldStepCount(), steps) << "nothing awake, nothing placed: no Box2D step";
  EXPECT_EQ(phys.PlacementCount(), placed) << "a transform that did not move is not pushed";

  // Lifted by code between frames: the new pose reaches Box2D, the box wakes, falls and lands again.
  box->transform()->localPosition = {0, 200};
  h.Step();
  EXPECT_EQ(phys.PlacementCount(), placed + 1);
  EXPECT_EQ(phys.WorldStepCount(), steps + 1);
  EXPECT_TRUE(rb->IsAwake());
  EXPECT_LT(box->transform()->position().y, 200) << "it falls from where code put it";
  EXPECT_GT(box->transform()->position().y, 150);
  ASSERT_GT(StepUntil([&] { return probe->collisions == 2; }), 0) << "and meets the floor again";
  ASSERT_GT(StepUntil([&] { return !rb->IsAwake(); }), 0);
  EXPECT_NEAR(box->transform()->position().y, rest, 0.5f);

  // The floor moved by code while the box sleeps: placed once, and the box (not woken by a static
  // body moved under it, as in Box2D) stays where it is.
  const int placedBefore = phys.PlacementCount();
  floor->transform()->localPosition = {0, -100};
  h.Step(5);
  EXPECT_EQ(phys.PlacementCount(), placedBefore + 1);
  EXPECT_NEAR(box->transform()->position().y, rest, 0.5f);
  EXPECT_EQ(phys.OverlapPoint({0, -100}), floor->GetComponent<BoxCollider2D>()) << "Box2D has the floor's new pose";
}

// A turning target with knives stuck in it and nothing dynamic: no Box2D step at all while it turns,
// though its followers are placed; a knife thrown later meets them where they have turned to.
TEST_F(WorldSteps, TurningTargetWithNothingThrownTakesNoStepAndAThrowFindsItsKnivesWhereTheyTurned) {
  GameObject* spinner = MakeObject("Spinner", {0, 300});
  spinner->AddComponent<Spin>(90);
  GameObject* wood = MakeObject("Wood", {}, spinner->transform());
  AddBody(wood, RigidbodyType2D::Kinematic);
  AddCircle(wood, 100);
  auto* woodProbe = wood->AddComponent<ContactProbe>();
  // Stuck at the top; after a half turn it is at the bottom, in the way of a knife thrown from below.
  GameObject* stuck = MakeObject("Stuck", {0, 140}, wood->transform());
  stuck->transform()->localRotation = 180;
  AddBody(stuck, RigidbodyType2D::Kinematic);
  AddBox(stuck, {20, 80});
  auto* stuckProbe = stuck->AddComponent<ContactProbe>();
  // A pickup on the rim (a kinematic trigger), which the rim's followers are kept placed for.
  GameObject* pickup = MakeObject("Pickup", {110, 0}, wood->transform());
  AddBody(pickup, RigidbodyType2D::Kinematic);
  AddCircle(pickup, 20, true);
  auto* pickupProbe = pickup->AddComponent<ContactProbe>();
  h.Step();
  const int steps = phys.WorldStepCount(), placed = phys.PlacementCount();
  h.StepSeconds(2.0);
  EXPECT_EQ(phys.WorldStepCount(), steps) << "no dynamic body, nothing awake: no Box2D step";
  EXPECT_GT(phys.PlacementCount(), placed) << "the pickup and its neighbours are still placed as they turn";
  EXPECT_EQ(pickupProbe->triggers, 1) << "only the wood, which it overlaps from the start";

  spinner->GetComponent<Spin>()->degPerSec = 0;
  GameObject* knife = MakeObject("Knife", {0, -300});
  Rigidbody2D* kb = AddBody(knife, RigidbodyType2D::Dynamic, 0);
  kb->SetBullet(true);
  AddBox(knife, {20, 80});
  auto* knifeProbe = knife->AddComponent<ContactProbe>();
  h.Step();
  kb->SetVelocity({0, 3000});
  ASSERT_GT(StepUntil([&] { return knifeProbe->collisions > 0; }, 120), 0);
  EXPECT_GT(phys.WorldStepCount(), steps) << "with a body awake the steps are taken again";
  EXPECT_EQ(knifeProbe->lastOther, "Stuck") << "the stuck knife has turned to the bottom";
  EXPECT_EQ(stuckProbe->collisions, 1);
  EXPECT_EQ(woodProbe->collisions, 0);
  EXPECT_LT(knife->transform()->position().y, 300 - 100 - 80);
}

}  // namespace

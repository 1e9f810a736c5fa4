// The game's physics in miniature: a knife thrown up at a wooden target that turns under a rotating
// parent, sticking into it and turning with it, and a pickup on the target's rim that the knife passes
// through.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "harness/Harness.h"
#include "engine/physics/PhysicsTestSupport.h"

using namespace engine;
using namespace engine::test;

namespace {

constexpr Vec2 kCentre{0, 300};   // the spinner and the wood's centre
constexpr float kWoodRadius = 100;
constexpr Vec2 kKnifeSize{20, 80};

struct Scene {
  GameObject* spinner;
  GameObject* wood;
  Rigidbody2D* woodBody;
  ContactProbe* woodProbe;
  GameObject* knife;
  Rigidbody2D* knifeBody;
  ContactProbe* knifeProbe;
};

// The spinner turns at `spinDeg` per second; the wood is a kinematic circle under it; the knife is a
// dynamic box without gravity waiting below.
Scene BuildScene(float spinDeg) {
  Scene s{};
  s.spinner = MakeObject("Spinner", kCentre);
  s.spinner->AddComponent<Spin>(spinDeg);
  s.wood = MakeObject("Wood", {}, s.spinner->transform());
  s.wood->SetTag("Wood");
  s.woodBody = AddBody(s.wood, RigidbodyType2D::Kinematic);
  AddCircle(s.wood, kWoodRadius);
  s.woodProbe = s.wood->AddComponent<ContactProbe>();
  s.knife = MakeObject("Knife", {0, -300});
  s.knife->SetTag("Knife");
  s.knifeBody = AddBody(s.knife, RigidbodyType2D::Dynamic, 0);
  s.knifeBody->SetBullet(true);
  AddBox(s.knife, kKnifeSize);
  s.knifeProbe = s.knife->AddComponent<ContactProbe>();
  return s;
}

// What the game does when a knife touches the wood: stop it, make it kinematic, hang it on the target.
void StickOnContact(Scene& s) {
  Rigidbody2D* body = s.knifeBody;
  GameObject* knife = s.knife;
  GameObject* wood = s.wood;
  s.knifeProbe->onCollision = [body, knife, wood](const Collision2D& c) {
    if (c.gameObject() != wood) return;
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetVelocity({});
    body->SetAngularVelocity(0);
    knife->transform()->SetParent(wood->transform(), true);
  };
}

template <class Pred>
int StepUntil(Harness& h, Pred pred, int maxFrames = 120) {
  for (int i = 0; i < maxFrames; ++i) {
    h.Step();
    if (pred()) return i + 1;
  }
  return -1;
}

float Dist(Vec2 a, Vec2 b) { return (a - b).Length(); }

class KnifeAndTargetBase : public ::testing::Test {
 protected:
  Harness h;
  Physics2D& phys = Physics2D::Install(*h.world);
};

class KnifeAndTarget : public ::testing::TestWithParam<float> {
 protected:
  Harness h;
  Physics2D& phys = Physics2D::Install(*h.world);
};

// ---- the knife sticks and turns with the target ----

TEST_P(KnifeAndTarget, ThrownKnifeHitsTurningTargetOnceAndTurnsWithIt) {
  const float speed = GetParam();
  Scene s = BuildScene(90);
  StickOnContact(s);
  s.knifeBody->SetVelocity({0, speed});

  ASSERT_GT(StepUntil(h, [&] { return s.knifeProbe->collisions > 0; }), 0) << "the knife never met the wood";
  EXPECT_EQ(s.knifeProbe->collisions, 1);
  EXPECT_EQ(s.woodProbe->collisions, 1);
  EXPECT_EQ(s.knifeProbe->lastOther, "Wood");
  EXPECT_EQ(s.woodProbe->lastOther, "Knife");

  // Each side was told about the other's collider and body, and where the contact faced.
  EXPECT_EQ(s.woodProbe->last.rigidbody, s.knifeBody);
  EXPECT_EQ(s.knifeProbe->last.rigidbody, s.woodBody);
  EXPECT_LT(s.knifeProbe->last.normal.y, -0.9f) << "the knife is pushed down, away from the wood";
  EXPECT_GT(s.woodProbe->last.normal.y, 0.9f);
  EXPECT_LT(s.knifeProbe->last.relativeVelocity.y, -0.9f * speed);
  EXPECT_GT(s.woodProbe->last.relativeVelocity.y, 0.9f * speed);
  EXPECT_NEAR(s.knifeProbe->last.point.y, kCentre.y - kWoodRadius, 3.0f);

  // It stopped at the rim, not inside or beyond the wood.
  Vec2 stuck = s.knife->transform()->position();
  EXPECT_NEAR(Dist(stuck, kCentre), kWoodRadius + kKnifeSize.y / 2, 3.0f);
  EXPECT_EQ(s.knife->transform()->parent(), s.wood->transform());
  EXPECT_TRUE(s.knifeBody->isKinematic());

  // A quarter turn later the knife is where the rotation puts it, and nothing touched again.
  const float turned0 = s.spinner->transform()->localRotation;
  const Vec2 rel0 = stuck - kCentre;
  const float rot0 = s.knife->transform()->rotation();  // the turning rim may have tipped it a little
  h.StepSeconds(1.0);
  const float turned = s.spinner->transform()->localRotation - turned0;
  EXPECT_NEAR(turned, 90, 0.01f);
  Vec2 expected = kCentre + rel0.Rotated(turned);
  EXPECT_LT(Dist(s.knife->transform()->position(), expected), 0.05f);
  EXPECT_NEAR(s.knife->transform()->rotation(), rot0 + turned, 0.01f);
  EXPECT_EQ(s.knifeProbe->collisions, 1);
  EXPECT_EQ(s.woodProbe->collisions, 1);

  // The bodies themselves follow: once the spinner stops, the next step puts them on their transforms.
  s.spinner->GetComponent<Spin>()->degPerSec = 0;
  h.Step(2);
  EXPECT_LT(Dist(s.knifeBody->position(), s.knife->transform()->position()), 0.05f);
  EXPECT_NEAR(std::remainder(s.woodBody->rotation() - s.wood->transform()->rotation(), 360.0f), 0, 0.01f);
  EXPECT_NEAR(std::remainder(s.knifeBody->rotation() - s.knife->transform()->rotation(), 360.0f), 0, 0.01f);
}

// From a gentle throw to 1.5 m per step (the target turns 1.5 degrees a step): never through the wood.
INSTANTIATE_TEST_SUITE_P(Speeds, KnifeAndTarget, ::testing::Values(1500.f, 3000.f, 6000.f, 9000.f));

TEST_F(KnifeAndTargetBase, FlyingKnifeStrikesAKnifeStuckOnTheTurningRim) {
  Scene s = BuildScene(30);
  // A knife stuck before play: kinematic, a child of the wood, blade towards the centre, at the bottom.
  GameObject* stuck = MakeObject("StuckKnife", {0, -(kWoodRadius + kKnifeSize.y / 2)}, s.wood->transform());
  stuck->SetTag("Knife");
  AddBody(stuck, RigidbodyType2D::Kinematic);
  AddBox(stuck, kKnifeSize);
  auto* stuckProbe = stuck->AddComponent<ContactProbe>();
  h.Step();
  s.knifeBody->SetVelocity({0, 3000});
  ASSERT_GT(StepUntil(h, [&] { return s.knifeProbe->collisions > 0; }), 0);
  EXPECT_EQ(s.knifeProbe->lastOther, "StuckKnife") << "the stuck knife is in the way, not the wood";
  EXPECT_EQ(stuckProbe->collisions, 1);
  EXPECT_EQ(stuckProbe->lastOther, "Knife");
  EXPECT_EQ(s.woodProbe->collisions, 0);
  EXPECT_LT(s.knife->transform()->position().y, kCentre.y - kWoodRadius - kKnifeSize.y);
  EXPECT_EQ(stuck->transform()->parent(), s.wood->transform());
}

// ---- a pickup on the target's rim ----

class RimPickup : public ::testing::TestWithParam<bool> {
 protected:
  Harness h;
  Physics2D& phys = Physics2D::Install(*h.world);
};

TEST_P(RimPickup, KnifePassesThroughTriggerChildOnceWithoutResponse) {
  const bool ownBody = GetParam();  // the game gives pickups their own kinematic body; bare ones ride the wood's
  Scene s = BuildScene(30);
  GameObject* gold = MakeObject("Gold", {0, -160}, s.wood->transform());
  gold->SetTag("Gold");
  Rigidbody2D* goldBody = ownBody ? AddBody(gold, RigidbodyType2D::Kinematic) : nullptr;
  CircleCollider2D* goldCollider = AddCircle(gold, 25, true);
  ContactProbe* goldProbe = gold->AddComponent<ContactProbe>();
  h.Step();
  EXPECT_EQ(goldCollider->attachedRigidbody(), ownBody ? goldBody : s.woodBody);

  const Vec2 throwVelocity{0, 3000};
  s.knifeBody->SetVelocity(throwVelocity);
  int frames = StepUntil(h, [&] { return s.knifeProbe->triggers > 0; });
  ASSERT_GT(frames, 0) << "the knife never entered the pickup";
  EXPECT_EQ(s.knifeProbe->triggers, 1);
  EXPECT_EQ(goldProbe->triggers, 1);
  EXPECT_EQ(goldProbe->lastOther, "Knife");
  EXPECT_EQ(s.knifeProbe->lastOther, "Gold");
  EXPECT_EQ(goldProbe->collisions, 0);
  // A trigger pushes nothing: the knife flies on exactly as thrown.
  EXPECT_EQ(s.knifeProbe->velocityAtTrigger, throwVelocity);
  EXPECT_EQ(s.knifeBody->velocity(), throwVelocity);

  // It goes on to the wood, still inside the pickup: one trigger, then one collision.
  ASSERT_GT(StepUntil(h, [&] { return s.knifeProbe->collisions > 0; }), 0);
  EXPECT_EQ(s.knifeProbe->triggers, 1);
  EXPECT_EQ(goldProbe->triggers, 1);
  EXPECT_EQ(s.knifeProbe->collisions, 1);
  EXPECT_EQ(s.woodProbe->collisions, 1);
  EXPECT_EQ(s.woodProbe->triggers, 0) << "the pickup never reports the wood it sits on";
}

TEST_P(RimPickup, PickupTurnsWithTheTarget) {
  const bool ownBody = GetParam();
  Scene s = BuildScene(90);
  GameObject* gold = MakeObject("Gold", {0, -160}, s.wood->transform());
  if (ownBody) AddBody(gold, RigidbodyType2D::Kinematic);
  CircleCollider2D* goldCollider = AddCircle(gold, 25, true);
  h.StepSeconds(1.0);  // a quarter turn: the pickup moved from below the centre to its right
  s.spinner->GetComponent<Spin>()->degPerSec = 0;
  h.Step(2);
  Vec2 at = gold->transform()->position();
  EXPECT_NEAR(at.x, kCentre.x + 160, 0.5f);
  EXPECT_NEAR(at.y, kCentre.y, 0.5f);
  EXPECT_TRUE(goldCollider->OverlapPoint(at));
  EXPECT_TRUE(goldCollider->OverlapPoint(at + Vec2{0, 20}));
  EXPECT_FALSE(goldCollider->OverlapPoint(kCentre + Vec2{0, -160})) << "it left its old place";
  EXPECT_EQ(phys.OverlapPoint(at), goldCollider);
}

INSTANTIATE_TEST_SUITE_P(Attachments, RimPickup, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OwnKinematicBody" : "OnTheTargetsBody"; });

}  // namespace

// Knives stuck in a turning target are not moved in Box2D while nothing can reach them. Whatever reads
// or touches them still finds them where they are drawn: their bodies' poses, a point query, and a
// thrown knife, which meets the wood where a stuck knife was half a turn ago and the stuck knife where
// it has turned to.
TEST_F(KnifeAndTargetBase, KnivesLeftAloneOnATurningTargetAreWhereTheyAreDrawnWhenAnythingLooks) {
  Scene s = BuildScene(90);
  GameObject* bottom = MakeObject("Bottom", {0, -(kWoodRadius + kKnifeSize.y / 2)}, s.wood->transform());
  bottom->SetTag("Knife");
  Rigidbody2D* bottomBody = AddBody(bottom, RigidbodyType2D::Kinematic);
  AddBox(bottom, kKnifeSize);
  auto* bottomProbe = bottom->AddComponent<ContactProbe>();
  GameObject* side = MakeObject("Side", {kWoodRadius + kKnifeSize.y / 2, 0}, s.wood->transform());
  side->transform()->localRotation = 90;
  Rigidbody2D* sideBody = AddBody(side, RigidbodyType2D::Kinematic);
  AddBox(side, kKnifeSize);
  h.Step();
  const Vec2 bottomStart = bottom->transform()->position();

  h.StepSeconds(2.0);  // half a turn with the thrown knife far below
  const Vec2 bottomNow = bottom->transform()->position();
  ASSERT_GT(Dist(bottomNow, bottomStart), 2 * kWoodRadius) << "the stuck knife is at the top now";

  s.spinner->GetComponent<Spin>()->degPerSec = 0;  // hold the target still while the knife flies
  h.Step();
  s.knifeBody->SetVelocity({0, 3000});
  ASSERT_GT(StepUntil(h, [&] { return s.knifeProbe->collisions > 0; }), 0);
  EXPECT_EQ(s.knifeProbe->lastOther, "Wood") << "the thrown knife meets the wood, not a knife that left";
  EXPECT_EQ(bottomProbe->collisions, 0);

  EXPECT_LT(Dist(bottomBody->position(), bottomNow), 0.05f) << "a body's pose is read where it is drawn";
  EXPECT_LT(Dist(sideBody->position(), side->transform()->position()), 0.05f);
  Collider2D* atSide = phys.OverlapPoint(side->transform()->position());
  ASSERT_TRUE(atSide);
  EXPECT_EQ(atSide->gameObject(), side) << "a point query finds the knife where it has turned to";
}

// ---- a bomb on the rim and the knives round it ----

namespace {

constexpr Vec2 kBombSize{40, 40};

// A knife stuck at the bottom of a target that then turns half a turn with nothing near it, so that
// its body is left behind where it stuck; the target stops there.
GameObject* StickKnifeAndTurnHalfATurn(Harness& h, Scene& s, Vec2& stuckAt) {
  GameObject* stuck = MakeObject("Stuck", {0, -(kWoodRadius + kKnifeSize.y / 2)}, s.wood->transform());
  stuck->SetTag("Knife");
  AddBody(stuck, RigidbodyType2D::Kinematic);
  AddBox(stuck, kKnifeSize);
  h.Step();
  stuckAt = stuck->transform()->position();
  h.StepSeconds(2.0);
  s.spinner->GetComponent<Spin>()->degPerSec = 0;
  h.Step();
  return stuck;
}

// A bomb as the game spawns one: made at the target's centre, its own kinematic body and a trigger
// box, then moved out to its place on the rim before the next step.
ContactProbe* SpawnBomb(Scene& s, Vec2 worldPos) {
  GameObject* bomb = MakeObject("Bomb", {}, s.wood->transform());
  bomb->SetTag("Boom");
  AddBody(bomb, RigidbodyType2D::Kinematic);
  AddBox(bomb, kBombSize, true);
  auto* probe = bomb->AddComponent<ContactProbe>();
  bomb->transform()->SetPosition(worldPos);
  return probe;
}

}  // namespace

class BombAndStuckKnife : public KnifeAndTarget {};  // true: the bomb is placed on the knife as drawn

// A bomb sees a stuck knife only where the knife is drawn: never where its body was left half a turn
// ago, and at once where it is.
TEST_P(BombAndStuckKnife, ABombMeetsAStuckKnifeWhereItIsDrawnNeverWhereItsBodyWasLeft) {
  const bool atTheKnife = GetParam() != 0;
  Scene s = BuildScene(90);
  Vec2 stuckAt;
  GameObject* stuck = StickKnifeAndTurnHalfATurn(h, s, stuckAt);
  const Vec2 drawnAt = stuck->transform()->position();
  ASSERT_GT(Dist(drawnAt, stuckAt), 2 * kWoodRadius);
  ContactProbe* bomb = SpawnBomb(s, atTheKnife ? drawnAt : stuckAt);
  h.Step();
  EXPECT_EQ(bomb->triggers, atTheKnife ? 1 : 0) << "on the frame it is placed";
  h.Step(30);
  EXPECT_EQ(bomb->triggers, atTheKnife ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Placed, BombAndStuckKnife, ::testing::Values(0.f, 1.f),
                         [](const auto& info) { return info.param != 0 ? "OnTheKnifeAsDrawn" : "WhereItsBodyWasLeft"; });

class KnifeMeetsBomb : public KnifeAndTarget {};  // true: the knife sticks beside the bomb

// A knife that really meets a bomb sets it off: one flying through it, and one that sticks in the wood
// beside it (its blade over the bomb as it comes to rest, both then kinematic followers of the wood).
TEST_P(KnifeMeetsBomb, AKnifeThatReallyMeetsABombSetsItOff) {
  const bool sticks = GetParam() != 0;
  Scene s = BuildScene(90);
  if (sticks) StickOnContact(s);
  // Below the wood, clear of it, on the knife's way in: by the rim, where the knife comes to rest over
  // it, when the knife sticks; farther down, where it only passes, otherwise.
  const float y = sticks ? kCentre.y - kWoodRadius - 25 : kCentre.y - kWoodRadius - 60;
  s.spinner->GetComponent<Spin>()->degPerSec = 0;
  h.Step();
  ContactProbe* bomb = SpawnBomb(s, {0, y});
  h.Step();
  ASSERT_EQ(bomb->triggers, 0);
  s.knifeBody->SetVelocity({0, 3000});
  ASSERT_GT(StepUntil(h, [&] { return bomb->triggers > 0; }), 0) << "the bomb never went off";
  EXPECT_EQ(bomb->triggers, 1);
  EXPECT_EQ(bomb->lastOther, "Knife");
}

INSTANTIATE_TEST_SUITE_P(Ways, KnifeMeetsBomb, ::testing::Values(0.f, 1.f),
                         [](const auto& info) { return info.param != 0 ? "SticksBesideIt" : "FliesThroughIt"; });

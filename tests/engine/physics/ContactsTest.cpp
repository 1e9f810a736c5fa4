// Contact delivery: once per pair of objects, again after they part, never for disabled, inactive or
// destroyed parties, safe when a callback changes the world, and triggers between bodies Box2D itself
// would not pair (kinematic and static).
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "harness/Harness.h"
#include "engine/physics/PhysicsTestSupport.h"

using namespace engine;
using namespace engine::test;

namespace {

class Contacts : public ::testing::Test {
 protected:
  Harness h;
  Physics2D& phys = Physics2D::Install(*h.world);

  // A static floor (a bare collider: its own static body) with its top at y = 10.
  GameObject* Floor(const std::string& name = "Floor", Vec2 pos = {0, 0}, Vec2 size = {400, 20}) {
    GameObject* g = MakeObject(name, pos);
    AddBox(g, size);
    return g;
  }
  // A dynamic 40 x 40 box.
  GameObject* Box(Vec2 pos, const std::string& name = "Box") {
    GameObject* g = MakeObject(name, pos);
    AddBody(g, RigidbodyType2D::Dynamic);
    AddBox(g, {40, 40});
    return g;
  }
};

// ---- enabling and disabling ----

TEST_F(Contacts, DisabledColliderMakesNoContactsAndEnabledAgainDoes) {
  GameObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  auto* floorCollider = floor->GetComponent<BoxCollider2D>();
  floorCollider->SetEnabled(false);
  GameObject* box = Box({0, 100});
  auto* probe = box->AddComponent<ContactProbe>();
  h.Step();
  EXPECT_FALSE(floorCollider->InWorld());
  EXPECT_EQ(phys.FixtureCount(), 1);

  h.StepSeconds(1.0);
  EXPECT_LT(box->transform()->position().y, -100) << "fell through the disabled floor";
  EXPECT_EQ(probe->collisions, 0);
  EXPECT_EQ(floorProbe->collisions, 0);

  box->transform()->localPosition = {0, 100};
  box->GetComponent<Rigidbody2D>()->SetVelocity({});
  floorCollider->SetEnabled(true);
  h.StepSeconds(1.0);
  EXPECT_EQ(probe->collisions, 1);
  EXPECT_EQ(floorProbe->collisions, 1);
  EXPECT_NEAR(box->transform()->position().y, 30, 1.5f) << "resting on the floor";
}

TEST_F(Contacts, InactiveObjectHasNoFixturesAndGetsThemBack) {
  GameObject* floor = Floor();
  GameObject* box = Box({0, 100});
  auto* probe = box->AddComponent<ContactProbe>();
  floor->SetActive(false);
  h.Step();
  EXPECT_EQ(phys.BodyCount(), 1);
  EXPECT_EQ(phys.FixtureCount(), 1);
  h.StepSeconds(1.0);
  EXPECT_EQ(probe->collisions, 0);

  box->transform()->localPosition = {0, 100};
  box->GetComponent<Rigidbody2D>()->SetVelocity({});
  floor->SetActive(true);
  h.StepSeconds(1.0);
  EXPECT_EQ(phys.BodyCount(), 2);
  EXPECT_EQ(probe->collisions, 1);

  // A whole body switched off goes too, and keeps its velocity for when it comes back.
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->SetVelocity({50, 0});
  box->SetActive(false);
  h.Step();
  EXPECT_EQ(phys.BodyCount(), 1);
  EXPECT_FALSE(rb->InWorld());
  box->SetActive(true);
  EXPECT_TRUE(rb->InWorld());
  EXPECT_NEAR(rb->velocity().x, 50, 1e-3f);
}

TEST_F(Contacts, ColliderDisabledAfterTheContactIsNotTold) {
  // Whichever side hears first switches the other's collider off: the other is not told.
  GameObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  GameObject* box = Box({0, 100});
  auto* probe = box->AddComponent<ContactProbe>();
  floorProbe->onCollision = [box](const Collision2D&) { box->GetComponent<BoxCollider2D>()->SetEnabled(false); };
  probe->onCollision = [floor](const Collision2D&) { floor->GetComponent<BoxCollider2D>()->SetEnabled(false); };
  h.StepSeconds(1.0);
  EXPECT_EQ(probe->collisions + floorProbe->collisions, 1);
}

// ---- once per pair ----

TEST_F(Contacts, TwoCollidersOfOneObjectTouchingMakeOneContact) {
  GameObject* zone = MakeObject("Zone", {0, 0});
  AddBox(zone, {200, 200}, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  GameObject* knife = MakeObject("Knife", {0, 0});
  AddBody(knife, RigidbodyType2D::Dynamic, 0);
  AddBox(knife, {20, 40}, false, {0, 20});
  AddBox(knife, {20, 40}, false, {0, -20});
  auto* knifeProbe = knife->AddComponent<ContactProbe>();
  h.Step(10);
  EXPECT_EQ(zoneProbe->triggers, 1);
  EXPECT_EQ(knifeProbe->triggers, 1);
}

// A body with two colliders 50 units apart flies up through a thin trigger: the top collider enters,
// leaves, then the bottom one enters. Within one frame that is one contact; across frames, two.
struct PassThrough {
  ContactProbe* zoneProbe;
  ContactProbe* runnerProbe;
};
PassThrough BuildPassThrough() {
  GameObject* zone = MakeObject("Zone", {0, 0});
  AddBox(zone, {100, 10}, true);
  GameObject* runner = MakeObject("Runner", {0, -60});
  Rigidbody2D* rb = AddBody(runner, RigidbodyType2D::Dynamic, 0);
  AddBox(runner, {20, 10}, false, {0, 30});
  AddBox(runner, {20, 10}, false, {0, -30});
  rb->SetVelocity({0, 1800});  // 30 units a step
  return {zone->AddComponent<ContactProbe>(), runner->AddComponent<ContactProbe>()};
}

TEST_F(Contacts, PairBegunTwiceInOneFrameIsDeliveredOnce) {
  PassThrough p = BuildPassThrough();
  h.Step(4.0f / 60.0f);  // four steps in one frame
  EXPECT_EQ(phys.StepCount(), 4);
  EXPECT_EQ(p.zoneProbe->triggers, 1);
  EXPECT_EQ(p.runnerProbe->triggers, 1);
  h.Step(10);
  EXPECT_EQ(p.zoneProbe->triggers, 1);
}

TEST_F(Contacts, PairThatPartsAndTouchesAgainLaterIsDeliveredAgain) {
  PassThrough p = BuildPassThrough();
  h.Step(10);  // one step a frame
  EXPECT_EQ(p.zoneProbe->triggers, 2);
  EXPECT_EQ(p.runnerProbe->triggers, 2);
}

TEST_F(Contacts, ObjectMovedAwayAndBackIsDeliveredAgain) {
  GameObject* zone = MakeObject("Zone", {0, 0});
  AddCircle(zone, 50, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  GameObject* ball = MakeObject("Ball", {0, 0});
  AddBody(ball, RigidbodyType2D::Dynamic, 0);
  AddCircle(ball, 10);
  h.Step(3);
  EXPECT_EQ(zoneProbe->triggers, 1);
  ball->transform()->localPosition = {500, 0};
  h.Step(3);
  ball->transform()->localPosition = {0, 0};
  h.Step(3);
  EXPECT_EQ(zoneProbe->triggers, 2);
}

// ---- callbacks that change the world ----

TEST_F(Contacts, BodyDestroyedInItsCallbackIsGoneWithoutFurtherCallbacks) {
  GameObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  GameObject* box = Box({0, 60});
  auto* probe = box->AddComponent<ContactProbe>();
  Ref<GameObject> boxRef(box);
  probe->onCollision = [box](const Collision2D&) { engine::Destroy(box); };
  h.StepSeconds(0.5);
  EXPECT_EQ(floorProbe->collisions, 1);
  EXPECT_FALSE(boxRef) << "destroyed at the end of the frame of its contact";
  EXPECT_EQ(phys.BodyCount(), 1);
  h.StepSeconds(0.5);
  EXPECT_EQ(floorProbe->collisions, 1);
}

TEST_F(Contacts, BothSidesDestroyingEachOtherInCallbacks) {
  GameObject* a = Box({0, 100}, "A");
  GameObject* b = MakeObject("B", {0, 0});
  AddBody(b, RigidbodyType2D::Kinematic);
  AddBox(b, {100, 20});
  int heard = 0;  // outside the objects: they are gone when it is read
  auto destroyBoth = [a, b, &heard](const Collision2D&) {
    ++heard;
    engine::Destroy(a);
    engine::Destroy(b);
  };
  a->AddComponent<ContactProbe>()->onCollision = destroyBoth;
  b->AddComponent<ContactProbe>()->onCollision = destroyBoth;
  Ref<GameObject> ra(a), rb(b);
  h.StepSeconds(1.0);
  EXPECT_EQ(heard, 2) << "both were alive when the contact was delivered";
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  EXPECT_EQ(phys.BodyCount(), 0);
  EXPECT_EQ(phys.FixtureCount(), 0);
}

TEST_F(Contacts, ObjectDeactivatedByTheFirstSideIsSkipped) {
  GameObject* floor = Floor();
  auto* floorProbe = floor->AddComponent<ContactProbe>();
  GameObject* box = Box({0, 60});
  auto* probe = box->AddComponent<ContactProbe>();
  probe->onCollision = [floor](const Collision2D&) { floor->SetActive(false); };
  floorProbe->onCollision = [box](const Collision2D&) { box->SetActive(false); };
  h.StepSeconds(0.5);
  EXPECT_EQ(probe->collisions + floorProbe->collisions, 1);
}

TEST_F(Contacts, BodyTypeChangedAndCollidersSwitchedInCallback) {
  // The knife-on-knife reaction: switch the flying body's colliders off and let it fall free.
  GameObject* floor = Floor();
  GameObject* box = Box({0, 60});
  auto* probe = box->AddComponent<ContactProbe>();
  auto* rb = box->GetComponent<Rigidbody2D>();
  probe->onCollision = [box, rb](const Collision2D&) {
    box->GetComponent<BoxCollider2D>()->SetEnabled(false);
    rb->SetVelocity({});
    rb->SetAngularVelocity(500);
    rb->AddImpulse({0, -10});
  };
  h.StepSeconds(1.0);
  EXPECT_EQ(probe->collisions, 1);
  EXPECT_LT(box->transform()->position().y, -100) << "falls through once its collider is off";
  (void)floor;
}

// ---- triggers that Box2D alone would miss ----

TEST_F(Contacts, KinematicBodyMovedByItsTransformEntersStaticTrigger) {
  // The special level's bullet (kinematic, moved by code) and chest (a bare trigger collider).
  GameObject* chest = MakeObject("Chest", {0, 400});
  AddBox(chest, {200, 100}, true);
  auto* chestProbe = chest->AddComponent<ContactProbe>();
  GameObject* bullet = MakeObject("Bullet", {0, 0});
  bullet->SetTag("Bullet");
  AddBody(bullet, RigidbodyType2D::Kinematic);
  AddCircle(bullet, 10);
  auto* bulletProbe = bullet->AddComponent<ContactProbe>();
  for (int i = 0; i < 60; ++i) {
    bullet->transform()->localPosition.y += 10;
    h.Step();
  }
  EXPECT_EQ(chestProbe->triggers, 1);
  EXPECT_EQ(bulletProbe->triggers, 1);
  EXPECT_EQ(chestProbe->lastOther, "Bullet");
  bullet->transform()->localPosition = {0, 0};  // back to the muzzle, and again
  h.Step();
  bullet->transform()->localPosition = {0, 400};
  h.Step(2);
  EXPECT_EQ(chestProbe->triggers, 2);
}

TEST_F(Contacts, KinematicBodyWithVelocityEntersKinematicTrigger) {
  GameObject* zone = MakeObject("Zone", {300, 0});
  AddBody(zone, RigidbodyType2D::Kinematic);
  AddCircle(zone, 40, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  GameObject* mover = MakeObject("Mover", {0, 0});
  Rigidbody2D* rb = AddBody(mover, RigidbodyType2D::Kinematic);
  AddCircle(mover, 10);
  rb->SetVelocity({600, 0});
  h.StepSeconds(1.0);
  EXPECT_EQ(zoneProbe->triggers, 1);
  EXPECT_NEAR(mover->transform()->position().x, 600, 0.5f) << "a kinematic velocity is written back";
}

TEST_F(Contacts, StaticCollidersNeverMeetEachOther) {
  GameObject* zone = MakeObject("Zone", {0, 0});
  AddBox(zone, {100, 100}, true);
  auto* zoneProbe = zone->AddComponent<ContactProbe>();
  GameObject* wall = MakeObject("Wall", {0, 0});
  AddBox(wall, {50, 50});
  h.Step(5);
  EXPECT_EQ(zoneProbe->triggers, 0);
  (void)wall;
}

}  // namespace

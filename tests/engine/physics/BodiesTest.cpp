// Bodies and their transforms: gravity in world units, write-back under parents, kinematic and static
// bodies following their transforms, type changes, scale, content fields, queries and lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "harness/Harness.h"
#include "engine/physics/PhysicsTestSupport.h"

using namespace engine;
using namespace engine::test;

namespace {

// Checks how physics bodies and object transforms keep in step. A dynamic body leads: the fixed
// steps move it and its world pose is written back into the transform's local values. A kinematic
// or static body follows: tests move the transform and the next step takes the body there. The
// Bodies fixture installs physics into the Harness's world; tests build objects with the support
// helpers, step, then compare transforms, velocities and the answers of overlap and ray queries.
// The PhysicsLifetime tests make their own Harness, because they cover installing and shutting
// down.
class Bodies : public ::testing::Test {
 protected:
  Harness h;
  // Must stay below h: members are initialised in the order they are declared, and this one uses
  // h.world.
  Physics2D& phys = Physics2D::Install(*h.world);
};

// Box2D integrates velocity then position (symplectic Euler): after n steps of h under g the fall is
// g h^2 n(n+1)/2, within 2 % of g t^2 / 2 at 60 steps a second.
float FallAfter(int steps, float g) { return g * (1.0f / 3600.0f) * steps * (steps + 1) / 2.0f; }

TEST_F(Bodies, GravityPullsADynamicBodyDownTheRightDistanceInOneSecond) {
  GameObject* g = MakeObject("Stone", {0, 0});
  Rigidbody2D* rb = AddBody(g, RigidbodyType2D::Dynamic);
  AddCircle(g, 10);
  // Gravity is kept in metres. At 100 world units to the metre it becomes the 981 used below.
  EXPECT_FLOAT_EQ(phys.gravity().y, -9.81f);
  EXPECT_FLOAT_EQ(phys.pixelsPerMetre(), 100);
  h.StepSeconds(1.0);
  const float fell = -g->transform()->position().y;
  EXPECT_NEAR(fell, 0.5f * 981.0f, 0.02f * 0.5f * 981.0f) << "half of g t^2, g = 981 world units/s^2";
  // The stepped sum gives 981 / 3600 * 60 * 61 / 2 = 498.7, against 490.5 for the smooth formula;
  // the gap of 8.2 fits the 2 % allowed above, which is 9.8.
  EXPECT_NEAR(fell, FallAfter(60, 981), 0.05f);
  EXPECT_NEAR(rb->velocity().y, -981, 1.0f);
  EXPECT_EQ(g->transform()->position().x, 0);
  EXPECT_EQ(rb->position().y, g->transform()->position().y);
}

TEST_F(Bodies, GravityScaleAndWorldGravity) {
  GameObject* a = MakeObject("Heavy", {0, 0});
  AddBody(a, RigidbodyType2D::Dynamic, 2.5f);
  AddCircle(a, 10);
  GameObject* b = MakeObject("Floating", {300, 0});
  AddBody(b, RigidbodyType2D::Dynamic, 0);
  AddCircle(b, 10);
  h.StepSeconds(0.5);
  // Scale 2.5 makes the pull 2452.5, which over 30 steps is a fall of about 317 units.
  EXPECT_NEAR(-a->transform()->position().y, FallAfter(30, 2.5f * 981), 0.1f);
  EXPECT_EQ(b->transform()->position().y, 0);

  Physics2D::Install(*h.world, Physics2DDef{Vec2{0, 0}});  // again on the same world: new gravity only
  EXPECT_EQ(&Physics2D::Get(), &phys);
  const float y = a->transform()->position().y;
  // Taken after the install call: the body must keep this speed and cover vy * 0.5 in the next
  // half second.
  const float vy = a->GetComponent<Rigidbody2D>()->velocity().y;
  h.StepSeconds(0.5);
  EXPECT_NEAR(a->transform()->position().y, y + vy * 0.5f, 0.5f) << "coasts without gravity";
}

TEST_F(Bodies, DynamicBodyWritesBackUnderATurnedScaledParent) {
  GameObject* parent = MakeObject("Parent", {200, 100});
  parent->transform()->localRotation = 90;
  parent->transform()->localScale = {2, 2};
  GameObject* child = MakeObject("Child", {10, 0}, parent->transform());
  Rigidbody2DDef d;
  d.angularVelocity = 45;
  // No damping, so 45 degrees a second gives 45 degrees after one second.
  d.angularDrag = 0;
  Rigidbody2D* rb = child->AddComponent<Rigidbody2D>(d);
  AddBox(child, {10, 10});
  // The parent doubles the child's (10, 0) to (20, 0) and turns it to (0, 20); added to (200, 100)
  // that is (200, 120).
  EXPECT_NEAR(child->transform()->position().x, 200, 1e-3f);
  EXPECT_NEAR(child->transform()->position().y, 120, 1e-3f);

  h.StepSeconds(1.0);
  const Vec2 world = child->transform()->position();
  EXPECT_NEAR(world.x, 200, 0.01f);
  EXPECT_NEAR(world.y, 120 - FallAfter(60, 981), 0.1f);
  EXPECT_NEAR(world.x, rb->position().x, 0.01f);
  EXPECT_NEAR(world.y, rb->position().y, 0.01f);
  // The local values are the parent's inverse of the world pose; the parent did not move.
  const Vec2 local = child->transform()->localPosition;
  EXPECT_NEAR(local.x, (world.y - 100) / 2, 0.01f);  // local +x points up the world
  EXPECT_NEAR(local.y, 0, 0.01f);
  EXPECT_NEAR(child->transform()->rotation(), 90 + 45, 0.05f);
  // The world rotation includes the parent's 90 degrees, and the write-back has to take them out
  // again.
  EXPECT_NEAR(child->transform()->localRotation, 45, 0.05f);
  EXPECT_EQ(parent->transform()->localPosition, Vec2(200, 100));
}

TEST_F(Bodies, DynamicBodyTeleportsWhenItsTransformIsSet) {
  GameObject* g = MakeObject("Stone", {0, 0});
  Rigidbody2D* rb = AddBody(g, RigidbodyType2D::Dynamic, 0);
  AddCircle(g, 10);
  rb->SetVelocity({100, 0});
  h.Step(30);
  // By now the body has moved 50 units on its own. The step must first take up the pose set here,
  // then move on from it, or the write-back would undo the change.
  g->transform()->localPosition = {-500, 50};
  h.Step();
  EXPECT_NEAR(g->transform()->position().x, -500 + 100.0f / 60, 0.01f) << "moved from where it was put";
  EXPECT_NEAR(g->transform()->position().y, 50, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 100, 1e-3f) << "keeps its velocity";
}

TEST_F(Bodies, KinematicBodyFollowsItsTransformAndStaticBodyTakesNewPoses) {
  GameObject* k = MakeObject("Lift", {0, 0});
  Rigidbody2D* kb = AddBody(k, RigidbodyType2D::Kinematic);
  AddBox(k, {100, 10});
  GameObject* s = MakeObject("Shelf", {300, 0});
  AddBox(s, {100, 10});  // a bare collider: its own static body
  // Puts both bodies into the world at their first poses, so that the loop tests following and not
  // creation.
  h.Step();
  for (int i = 0; i < 30; ++i) {
    k->transform()->localPosition.y += 2;
    s->transform()->localPosition.y += 2;
    h.Step();
  }
  EXPECT_NEAR(kb->position().y, 60, 1e-3f);
  EXPECT_EQ(kb->velocity(), Vec2{}) << "its following motion is not a velocity set on it";
  EXPECT_EQ(k->transform()->position().y, 60) << "the transform leads; nothing is written back";
  // The shelf is 10 high, so at y = 60 it covers 55 to 65, and its old place must be empty.
  EXPECT_EQ(phys.OverlapPoint({300, 60}), s->GetComponent<BoxCollider2D>());
  EXPECT_EQ(phys.OverlapPoint({300, 0}), nullptr);
}

// A target grows in while it holds still: bodies on its rim (kinematic, or a bare collider's own static
// body), one or two levels below the scaled object, must sit where the transform draws them each step.
TEST_F(Bodies, BodiesFollowAnAncestorsScaleWhenNothingElseMoves) {
  struct Case {
    const char* name;
    bool kinematic;
    bool grandchild;
  };
  for (const Case& c : {Case{"kinematic child", true, false}, Case{"kinematic grandchild", true, true},
                        Case{"bare collider child", false, false}, Case{"bare collider grandchild", false, true}}) {
    SCOPED_TRACE(c.name);
    GameObject* target = MakeObject("Target", {0, 200});
    target->transform()->localScale = {0.2f, 0.2f};
    Transform* holder = target->transform();
    // Adds a level between the scaled object and the item, so the change has to be noticed through
    // a parent that did not change itself.
    if (c.grandchild) holder = MakeObject("Rim", {0, 0}, holder)->transform();
    GameObject* item = MakeObject("Item", {300, 0}, holder);
    if (c.kinematic) AddBody(item, RigidbodyType2D::Kinematic);
    AddCircle(item, 10, /*trigger=*/true);
    // Creates the body at scale 0.2, before the growth starts.
    h.Step();
    for (int i = 1; i <= 20; ++i) {
      // Runs from 0.24 to 1.0. The item's own local values never change, only where it ends up in
      // the world.
      const float s = 0.2f + 0.04f * static_cast<float>(i);
      target->transform()->localScale = {s, s};
      h.Step();
      const Vec2 drawn = item->transform()->position();
      ASSERT_NEAR(drawn.x, 300 * s, 1e-3f);
      Collider2D* found = phys.OverlapPoint(drawn);
      // Each step moves the item 300 * 0.04 = 12 units, while the circle's radius, scaled too, is
      // at most 10. A body just one step behind would miss the point.
      ASSERT_EQ(found, item->GetComponent<CircleCollider2D>()) << "scale " << s << ": no body where it is drawn";
    }
    // Removes this case's collider, so the next one cannot find it at the same points. The step
    // completes the deferred destruction.
    Destroy(target);
    h.Step();
  }
}

// A velocity given before the frame's steps (EarlyUpdate) moves the body in that frame; one given in
// Update waits for the next frame's steps.
TEST_F(Bodies, VelocityGivenInEarlyUpdateMovesTheBodyInTheSameFrame) {
  struct Kick : Component {
    bool early = false;
    bool go = false;
    void EarlyUpdate() override {
      if (early && go) Fire();
    }
    void Update() override {
      if (!early && go) Fire();
    }
    void Fire() {
      // Cleared first, so one arming gives the velocity once.
      go = false;
      GetComponent<Rigidbody2D>()->SetVelocity({0, 600});
    }
  };
  for (bool early : {true, false}) {
    GameObject* g = MakeObject(early ? "Early" : "Late", {0, 0});
    AddBody(g, RigidbodyType2D::Dynamic, 0);
    Kick* kick = g->AddComponent<Kick>();
    kick->early = early;
    // A component gets EarlyUpdate only from its second frame on, so both variants are started
    // before the kick is armed.
    h.Step(2);
    kick->go = true;
    // At 600 units a second one fixed step is 600 / 60 = 10 units.
    h.Step();
    if (early)
      EXPECT_NEAR(g->transform()->position().y, 10, 1e-3f) << "moved one step in the frame it was given";
    else
      EXPECT_EQ(g->transform()->position().y, 0) << "Update runs after the frame's steps";
    Destroy(g);
    h.Step();
  }
}

TEST_F(Bodies, KinematicLiftCarriesADynamicBoxUp) {
  GameObject* lift = MakeObject("Lift", {0, 0});
  AddBody(lift, RigidbodyType2D::Kinematic);
  AddBox(lift, {200, 20});
  // Resting contact puts the centres 10 + 20 = 30 apart; 31 leaves a gap of one unit that the half
  // second below closes.
  GameObject* box = MakeObject("Box", {0, 31});
  AddBody(box, RigidbodyType2D::Dynamic);
  AddBox(box, {40, 40});
  h.StepSeconds(0.5);
  for (int i = 0; i < 60; ++i) {
    lift->transform()->localPosition.y += 5;  // 300 units a second
    h.Step();
  }
  // The lift ends at 60 * 5 = 300 and the box should stand 30 above it. The tolerance leaves room
  // for contact softness.
  EXPECT_NEAR(box->transform()->position().y, 300 + 30, 3.0f) << "pushed by the swept lift, not left behind";
}

TEST_F(Bodies, ChangingBodyTypeAtRunTime) {
  GameObject* g = MakeObject("Knife", {0, 0});
  Rigidbody2D* rb = AddBody(g, RigidbodyType2D::Kinematic);
  AddBox(g, {20, 80});
  h.Step(10);
  EXPECT_EQ(g->transform()->position().y, 0) << "kinematic: gravity does nothing";
  rb->SetIsKinematic(false);
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
  rb->AddImpulse({0, 2000});  // mass 1: 2000 units/s up
  // Read before any step: the impulse changes the velocity at once.
  EXPECT_NEAR(rb->velocity().y, 2000, 1e-2f);
  h.Step(6);
  // Six steps at 2000 units a second are 200 units, less about 6 for gravity.
  EXPECT_GT(g->transform()->position().y, 150);
  rb->SetBodyType(RigidbodyType2D::Kinematic);
  // Gravity took 981 * 0.1 = 98 off the 2000, so about 1902 should remain.
  EXPECT_GT(rb->velocity().y, 1800) << "the motion carries over";
  // A kinematic body keeps moving at the velocity it has, so this must be zero for the position
  // check below.
  rb->SetVelocity({});
  const float y = g->transform()->position().y;
  h.Step(10);
  EXPECT_EQ(g->transform()->position().y, y);
  rb->SetBodyType(RigidbodyType2D::Static);
  // A static body has no motion to carry over.
  EXPECT_EQ(rb->velocity(), Vec2{});
}

TEST_F(Bodies, MassAndForces) {
  GameObject* g = MakeObject("Crate", {0, 0});
  Rigidbody2DDef d;
  d.gravityScale = 0;
  d.mass = 4;
  Rigidbody2D* rb = g->AddComponent<Rigidbody2D>(d);
  AddBox(g, {100, 100});
  EXPECT_FLOAT_EQ(rb->mass(), 4);
  rb->AddImpulse({400, 0});
  // Impulse over mass: 400 / 4 = 100.
  EXPECT_NEAR(rb->velocity().x, 100, 1e-3f);
  // The mass of 4 from the definition gives way to one worked out from the shape.
  rb->SetUseAutoMass(true);  // density 1 over 1 m^2
  EXPECT_NEAR(rb->mass(), 1, 1e-4f);
  rb->SetVelocity({});
  // A force acts for one step only, so it is given again before each. Sixty steps add 60 / 60 = 1
  // unit a second each.
  for (int i = 0; i < 60; ++i) {
    rb->AddForce({0, 60});  // 60 units/s^2 on 1 kg
    h.Step();
  }
  EXPECT_NEAR(rb->velocity().y, 60, 0.01f);
}

TEST_F(Bodies, SimulatedFlagTakesTheBodyOutAndBack) {
  GameObject* g = MakeObject("Stone", {0, 0});
  Rigidbody2D* rb = AddBody(g, RigidbodyType2D::Dynamic);
  AddCircle(g, 10);
  rb->SetSimulated(false);
  h.Step(30);
  EXPECT_EQ(g->transform()->position().y, 0);
  // A body taken out of the simulation is hidden from queries too.
  EXPECT_EQ(phys.OverlapPoint({0, 0}), nullptr);
  rb->SetSimulated(true);
  h.Step(30);
  // Thirty steps of free fall are about 127 units.
  EXPECT_LT(g->transform()->position().y, -100);
}

TEST_F(Bodies, CollidersScaleWithTheObject) {
  GameObject* g = MakeObject("Wheel", {0, 0});
  auto* c = AddCircle(g, 50);
  GameObject* b = MakeObject("Plank", {400, 0});
  auto* box = AddBox(b, {100, 20}, false, {10, 0});
  g->transform()->localScale = {2, 2};
  b->transform()->localScale = {1, 3};
  h.Step();
  // The radius is 50 * 2 = 100, so 95 is inside.
  EXPECT_TRUE(c->OverlapPoint({95, 0}));
  // The box is centred at 410 with half sizes 50 and 10 * 3 = 30: x = 455 is inside, as is y = 25,
  // but not y = 35.
  EXPECT_TRUE(box->OverlapPoint({400 + 10 + 45, 25}));
  EXPECT_FALSE(box->OverlapPoint({400 + 10 + 45, 35}));
  g->transform()->localScale = {0.5f, 1};  // circles take the larger axis
  h.Step();
  // The larger factor is 1, so the radius is 50: 45 is inside and 55 is not. The smaller one would
  // give 25 and fail here.
  EXPECT_TRUE(c->OverlapPoint({45, 0}));
  EXPECT_FALSE(c->OverlapPoint({55, 0}));
  c->SetRadius(60);
  h.Step();
  // The new radius goes through the same scale: 60 * 1 reaches 55.
  EXPECT_TRUE(c->OverlapPoint({55, 0}));
}

TEST_F(Bodies, ColliderOnAChildRidesTheAncestorsBody) {
  GameObject* cart = MakeObject("Cart", {0, 0});
  Rigidbody2D* rb = AddBody(cart, RigidbodyType2D::Dynamic, 0);
  GameObject* wheel = MakeObject("Wheel", {100, 0}, cart->transform());
  auto* c = AddCircle(wheel, 20);
  h.Step();
  EXPECT_EQ(c->attachedRigidbody(), rb);
  // The wheel has no body of its own, so both objects share one.
  EXPECT_EQ(phys.BodyCount(), 1);
  rb->SetVelocity({60, 0});
  h.StepSeconds(1.0);
  EXPECT_NEAR(wheel->transform()->position().x, 160, 0.1f) << "the child moves with its parent's body";
  EXPECT_TRUE(c->OverlapPoint({160, 0}));
  // Moving the child moves the fixture on the body.
  wheel->transform()->localPosition = {-100, 0};
  // Holds the cart at 60, so the wheel at local -100 should be found at -40.
  rb->SetVelocity({});
  h.Step();
  EXPECT_TRUE(c->OverlapPoint({-40, 0}));
  // Without the ancestor's body the collider gets a static body of its own.
  rb->SetEnabled(false);
  h.Step();
  EXPECT_EQ(c->attachedRigidbody(), nullptr);
  EXPECT_TRUE(c->InWorld());
  // The change of body must not move the collider.
  EXPECT_TRUE(c->OverlapPoint({-40, 0}));
}

TEST_F(Bodies, DestroyingAnObjectDestroysItsBody) {
  GameObject* g = MakeObject("Stone", {0, 0});
  AddBody(g, RigidbodyType2D::Dynamic);
  AddCircle(g, 10);
  GameObject* bare = MakeObject("Wall", {100, 0});
  AddBox(bare, {10, 10});
  h.Step();
  // One is the stone's, the other the static body made for the bare collider.
  EXPECT_EQ(phys.BodyCount(), 2);
  engine::Destroy(g);
  engine::Destroy(bare);
  // Destruction is deferred to the end of the frame, so the counts are read after a step.
  h.Step();
  EXPECT_EQ(phys.BodyCount(), 0);
  EXPECT_EQ(phys.FixtureCount(), 0);
}

TEST_F(Bodies, RaycastFindsTheClosestCollider) {
  GameObject* near = MakeObject("Near", {0, 200});
  AddBox(near, {100, 20});
  GameObject* far = MakeObject("Far", {0, 400});
  AddBox(far, {100, 20});
  h.Step();
  RaycastHit2D hit = phys.Raycast({0, 0}, {0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider2D>());
  // The near box spans 190 to 210 and the ray comes from below, so it meets the lower edge, whose
  // normal points down.
  EXPECT_NEAR(hit.point.y, 190, 0.01f);
  EXPECT_NEAR(hit.distance, 190, 0.01f);
  EXPECT_NEAR(hit.normal.y, -1, 1e-4f);
  // A reach of 100 ends before the box at 190; the next ray points sideways, where there is
  // nothing.
  EXPECT_FALSE(phys.Raycast({0, 0}, {0, 1}, 100));
  EXPECT_FALSE(phys.Raycast({0, 0}, {1, 0}));
}

TEST_F(Bodies, ContentFieldsConfigureBodiesAndColliders) {
  nlohmann::json node = {
      {"name", "Knife"},
      {"transform", {{"pos", {0, -300}}}},
      {"components",
       {{{"type", "Rigidbody2D"}, {"bodyType", "Kinematic"}, {"gravityScale", 2.5}, {"velocity", {1, 2}},
         {"freezeRotation", true}, {"bullet", true}, {"mass", 3}},
        {{"type", "BoxCollider2D"}, {"size", {20, 80}}, {"offset", {0, 10}}, {"isTrigger", true}},
        {{"type", "CircleCollider2D"}, {"radius", 12}, {"enabled", false}}}}};
  GameObject* g = Content::BuildNode(node, nullptr, "inline.json");
  ASSERT_NE(g, nullptr);
  auto* rb = g->GetComponent<Rigidbody2D>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
  EXPECT_FLOAT_EQ(rb->gravityScale(), 2.5f);
  // Read before any step, so the field values must be in place as soon as the node is built.
  EXPECT_EQ(rb->velocity(), Vec2(1, 2));
  EXPECT_TRUE(rb->freezeRotation());
  EXPECT_TRUE(rb->bullet());
  EXPECT_FLOAT_EQ(rb->def().mass, 3);
  auto* box = g->GetComponent<BoxCollider2D>();
  EXPECT_EQ(box->size(), Vec2(20, 80));
  EXPECT_EQ(box->offset(), Vec2(0, 10));
  EXPECT_TRUE(box->isTrigger());
  auto* circle = g->GetComponent<CircleCollider2D>();
  EXPECT_FLOAT_EQ(circle->radius(), 12);
  EXPECT_FALSE(circle->enabled());
  h.Step();
  EXPECT_TRUE(rb->InWorld());
  EXPECT_TRUE(box->InWorld());
  // The disabled circle still exists as a component and keeps its radius, but has no place in the
  // simulation.
  EXPECT_FALSE(circle->InWorld());
  EXPECT_EQ(box->attachedRigidbody(), rb);
}

TEST_F(Bodies, BadContentFieldIsOneClearError) {
  nlohmann::json node = {{"name", "Knife"}, {"components", {{{"type", "Rigidbody2D"}, {"bodyType", "Flying"}}}}};
  try {
    Content::BuildNode(node, nullptr, "knife.json");
    // Reached only when nothing is thrown. The error has to name the file, the field and the bad
    // value, which the three searches below check.
    FAIL() << "no error";
  } catch (const ContentError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("knife.json"), std::string::npos) << what;
    EXPECT_NE(what.find("bodyType"), std::string::npos) << what;
    EXPECT_NE(what.find("Flying"), std::string::npos) << what;
  }
  nlohmann::json bad = {{"name", "Wheel"}, {"components", {{{"type", "CircleCollider2D"}, {"radius", "big"}}}}};
  EXPECT_THROW(Content::BuildNode(bad, nullptr, "wheel.json"), ContentError);
  // Neither failed build may leave a body behind.
  EXPECT_EQ(phys.BodyCount(), 0);
}

// ---- lifetime ----

TEST(PhysicsLifetime, EnablingABodyInstallsPhysicsAndTheWorldTakesItAway) {
  {
    // The inner braces end the Harness, and its world, before the last check.
    Harness h;
    // Nothing calls Install in this test; adding the body below has to do it.
    EXPECT_FALSE(Physics2D::Exists());
    GameObject* g = MakeObject("Stone", {0, 0});
    AddBody(g, RigidbodyType2D::Dynamic);
    AddCircle(g, 10);
    EXPECT_TRUE(Physics2D::Exists());
    h.StepSeconds(0.5);
    EXPECT_LT(g->transform()->position().y, -50);
  }
  EXPECT_FALSE(Physics2D::Exists());
}

TEST(PhysicsLifetime, ShutdownWithLiveComponentsAndInstallAgain) {
  Harness h;
  Physics2D::Install(*h.world);
  GameObject* g = MakeObject("Stone", {0, 0});
  Rigidbody2D* rb = AddBody(g, RigidbodyType2D::Dynamic);
  auto* c = AddCircle(g, 10);
  h.Step();
  Physics2D::Shutdown();
  // The components outlive the physics, so they must report that they are out of it and stay
  // usable.
  EXPECT_FALSE(rb->InWorld());
  EXPECT_FALSE(c->InWorld());
  h.Step(5);  // nothing moves, nothing breaks
  // Taken after the shutdown; a body that still fell would change it in the next five steps.
  const float y = g->transform()->position().y;
  h.Step(5);
  EXPECT_EQ(g->transform()->position().y, y);
  Physics2D& p = Physics2D::Install(*h.world);  // adopts what is enabled
  // The circle rides on the stone's body, so taking up both components again makes one body.
  EXPECT_EQ(p.BodyCount(), 1);
  h.Step(10);
  EXPECT_LT(g->transform()->position().y, y);
  engine::Destroy(g);
  // A body taken up by the second install goes with its object just as a fresh one does.
  h.Step();
  EXPECT_EQ(p.BodyCount(), 0);
}

}  // namespace

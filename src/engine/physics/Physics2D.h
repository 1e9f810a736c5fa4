// Physics2D: the one Box2D world and its place in the frame.
//
// Install(world) adds two phases to the World's frame: the physics phase, run once per fixed step of
// 1/60 s (8 velocity and 3 position iterations), and the contacts phase after the steps. Each step:
//   1. pending collider changes are applied (fixtures built, rebuilt or moved to another body);
//   2. bodies whose transform chain changed take its pose: a kinematic body that Box2D has paired with
//      a dynamic one (their fattened boxes overlap, which for a fast body happens steps ahead of it)
//      moves there by velocity, swept, so a fast knife meets a turning target; a kinematic body with
//      no such pair, and dynamic and static bodies, are placed at once (lone kinematic followers
//      sleep, which keeps them out of the solver); bodies whose transforms did not change are left be;
//   3. b2World::Step; Box2D's contact listener only records which objects began or ended touching;
//   4. triggers on kinematic or static bodies are tested against kinematic and static colliders.
// The contacts phase writes dynamic poses back to their transforms, then delivers each new contact:
// OnTriggerEnter2D(other collider) to every component of both objects (disabled components too, as the
// usual engines do) when either collider is a trigger, else OnCollisionEnter2D(Collision2D) to both. "New" is per pair of objects and kind
// (trigger or collision): a pair is delivered once however many of its colliders touch and however
// many steps of the frame it began in; a pair that stops touching and touches again later is delivered
// again. A side whose collider was disabled or whose object was deactivated or destroyed since the
// contact was recorded is skipped. Callbacks run outside the step, so they may change body types,
// enable or disable colliders, reparent, create and destroy objects.
//
// Units: world units are Box2D metres times pixelsPerMetre (100): a 100-unit box is 1 m wide. Gravity is
// given in m/s^2 (default (0, -9.81), which is -981 world units/s^2); every other quantity the module
// shows is in world units, degrees and seconds.
// Lifetime: one instance at a time. Install before or after content is loaded (a collider or body
// enabled with no physics installed installs it on World::Get() with the defaults). When the World is
// destroyed the physics goes with it; Shutdown() ends it earlier. Main thread only.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collision2D.h"

class b2Contact;
class b2Fixture;
class b2World;

struct b2AABB;
struct b2Vec2;

namespace engine {

class World;
class Rigidbody2D;
class Collider2D;
namespace physics_internal {
struct BodyLink;
}

struct Physics2DDef {
  Vec2 gravity{0, -9.81f};     // metres per second squared
  float pixelsPerMetre = 100;  // world units per Box2D metre; fixed for the life of the instance
  int velocityIterations = 8;
  int positionIterations = 3;
};

class Physics2D {
 public:
  // Creates the physics world and adds its phases to `world`'s frame hooks (chaining hooks already
  // there). Installing again on the same World only applies `def.gravity`.
  static Physics2D& Install(World& world, const Physics2DDef& def = {});
  // Destroys the physics world now; components keep their settings and leave it. Safe when not installed.
  static void Shutdown();
  // The installed instance (asserts when none).
  static Physics2D& Get();
  static bool Exists();

  Vec2 gravity() const;  // m/s^2
  void SetGravity(Vec2 metresPerSecond2);
  float pixelsPerMetre() const;

  // The first collider (trigger or not) whose shape contains the world point; null when none.
  // Queries see the poses of the last step.
  Collider2D* OverlapPoint(Vec2 worldPoint);
  // The closest collider along the ray from `origin` in `direction` within `distance` world units.
  RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = 1e6f);

  // Counts for tests and benchmarks.
  int BodyCount() const;
  int FixtureCount() const;
  int StepCount() const;
  // Box2D steps actually taken. A step with every body asleep (or static) and nothing placed, made or
  // taken away since the last one would change nothing there and is left out; one with no dynamic body
  // at all only has Box2D's broad phase take note of bodies placed (no pair can form without a dynamic
  // body), so only that is done.
  int WorldStepCount() const;
  // Times a body was put at its transform's pose (a teleport in Box2D's terms).
  int PlacementCount() const;

  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;
  ~Physics2D();

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  struct Impl;
  struct Listener;
  struct TriggerQuery;
  using Link = physics_internal::BodyLink;

  Physics2D(World& world, const Physics2DDef& def);
  // The installed instance or null; ForEnable installs one on World::Get() when none is.
  static Physics2D* Installed();
  static Physics2D* ForEnable();

  // ---- bodies ----
  Link* EnsureBody(Rigidbody2D* rb);
  void DisableBody(Rigidbody2D* rb);
  void ApplyBodyType(Rigidbody2D* rb);
  void ApplyMass(Link* link);
  void CreateB2Body(Link* link, int b2type);
  void DestroyB2Body(Link* link);
  // ---- colliders ----
  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void MarkDirty(Collider2D* c);
  void FlushDirty();
  void Attach(Collider2D* c);
  void DetachFixture(Collider2D* c);
  void BuildFixture(Collider2D* c);
  static Rigidbody2D* NearestBody(Collider2D* c);
  // ---- the frame ----
  void FixedStep(float h);
  void SyncBeforeStep(float h);
  // Followers left stale (see SyncBeforeStep) are put where their transforms are: all of them before a
  // query of the world, one before its pose is read.
  void CollectReach(float h);
  bool MayBeReached(const std::vector<b2AABB>& reach, Link* l, const b2Vec2& p) const;
  // After the followers are placed: a body that can begin a contact and jumped this step (placed
  // afar, made, or given a new fixture) may now reach a stale follower the reach did not see.
  void NoteJump(Link* l, float shift);
  void ReachAfterJumps(float h);
  void SyncStale();
  void SyncLink(Link* l);
  // Puts a body at a pose (Box2D's teleport); every placement goes through here.
  void Place(Link* l, const b2Vec2& p, float angle);
  // Box2D's world changed since its last step in a way a step acts on: a body made, taken away, placed,
  // or changed in type or simulation; a fixture made or taken away.
  void Touch();
  void StepWorld(float h);
  void TestTriggers();
  void TriggerCandidate(b2Fixture* self, b2Fixture* other);
  void Evaluate();
  void WriteBack();
  void AfterSteps();
  void OnBegin(b2Contact* contact);
  void OnEnd(b2Contact* contact);

  std::unique_ptr<Impl> m_;
};

}  // namespace engine

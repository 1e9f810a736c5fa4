// Sections: state · install and lifetime · bodies · colliders and fixtures · the step · contacts ·
// delivery · queries.
#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace pi = physics_internal;

// ---------------------------------------------------------------- state

namespace {

Physics2D* g_phys = nullptr;
const void* g_token = nullptr;  // the hook token of the installed instance

// Lives inside the World's hooks: when the World (and so its hooks) goes, the physics goes with it.
struct HookToken {
  ~HookToken() {
    if (g_token == this) Physics2D::Shutdown();
  }
};

// Objects are told apart by slot and generation, so a pair can never be mistaken for a later object's.
uint64_t ObjKey(const GameObject* g) { return (uint64_t{g->SlotIndex()} << 32) | g->Generation(); }

struct PairKey {
  uint64_t lo = 0, hi = 0;
  bool sensor = false;
  bool operator==(const PairKey& o) const { return lo == o.lo && hi == o.hi && sensor == o.sensor; }
};

// One pair of objects that touch (or began touching this step), one kind: trigger or collision.
struct PairState {
  PairKey key;
  int touching = 0;          // Box2D contacts of the pair now touching (counted by Begin/End)
  uint32_t triggerStep = 0;  // the last step whose own trigger test found the pair overlapping
  bool was = false;          // touching at the end of the previous step
  bool began = false;        // a contact began since the previous step's end
  Ref<Collider2D> a, b;      // the colliders that began it; a is on the `lo` object
  Ref<Rigidbody2D> rbA, rbB;
  Vec2 point, normal;        // world units; normal from a toward b
  Vec2 velA, velB;           // world units per second at `point`
};

struct ContactEvent {
  PairKey key;
  Ref<Collider2D> a, b;
  Ref<Rigidbody2D> rbA, rbB;
  Vec2 point, normal, velA, velB;
};

Collider2D* FromFixture(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

b2BodyType ToB2Type(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

// Exact overlap of two of our shapes (circles and boxes), cheaper than the general GJK test for the
// common cases; skins (polygon radius) count, as in Box2D's own sensor test.
bool ShapesOverlap(const b2Shape* a, const b2Transform& xa, const b2Shape* b, const b2Transform& xb) {
  const bool ca = a->GetType() == b2Shape::e_circle, cb = b->GetType() == b2Shape::e_circle;
  if (ca && cb) {
    const auto* s = static_cast<const b2CircleShape*>(a);
    const auto* t = static_cast<const b2CircleShape*>(b);
    const b2Vec2 d = b2Mul(xb, t->m_p) - b2Mul(xa, s->m_p);
    const float r = s->m_radius + t->m_radius;
    return b2Dot(d, d) < r * r;
  }
  b2Manifold m;
  if (ca != cb) {
    if (ca)
      b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(b), xb, static_cast<const b2CircleShape*>(a), xa);
    else
      b2CollidePolygonAndCircle(&m, static_cast<const b2PolygonShape*>(a), xa, static_cast<const b2CircleShape*>(b), xb);
    return m.pointCount > 0;
  }
  return b2TestOverlap(a, 0, b, 0, xa, xb);
}

bool IsAncestorOrSelf(const Transform* ancestor, const Transform* t) {
  for (; t; t = t->parent())
    if (t == ancestor) return true;
  return false;
}

}  // namespace

struct Physics2D::Listener final : b2ContactListener {
  Physics2D* owner = nullptr;
  // Only bookkeeping here: the world is locked during these calls.
  void BeginContact(b2Contact* c) override { owner->OnBegin(c); }
  void EndContact(b2Contact* c) override { owner->OnEnd(c); }
};

struct Physics2D::TriggerQuery final : b2QueryCallback {
  Physics2D* owner = nullptr;
  b2Fixture* self = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    owner->TriggerCandidate(self, f);
    return true;
  }
};

struct Physics2D::Impl {
  explicit Impl(const Physics2DDef& d) : def(d), world(b2Vec2(d.gravity.x, d.gravity.y)) {}
  Physics2DDef def;
  float ppm = 100, inv = 0.01f;
  b2World world;
  Listener listener;
  TriggerQuery triggerQuery;
  World* owner = nullptr;
  std::vector<Link*> links;           // every body in the world
  std::vector<Collider2D*> colliders; // every enabled collider (with a fixture, or about to get one)
  int dirty = 0;                      // colliders waiting for (re)attachment
  std::vector<PairState> pairs;       // few at a time: a flat list beats a hash table here
  std::vector<ContactEvent> pending, delivering;
  struct Pose {
    const Transform* t;
    Affine m;
    float rot;
  };
  std::vector<Impl::Pose> poses;            // world poses computed during this step's sync
  // Where a contact can begin this step: around every awake dynamic body (reached ahead by its speed)
  // and every trigger on a body that is not dynamic (those look for other colliders themselves).
  std::vector<b2AABB> reach;
  // Bodies that can begin a contact and jumped during this step's sync (see NoteJump), and the reach
  // round where they landed.
  std::vector<Link*> jumped;
  std::vector<b2AABB> lateReach;
  bool syncing = false;               // between the reach's collection and the end of the sync
  int staleCount = 0;
  uint32_t step = 0;
  int worldSteps = 0;
  int placements = 0;
  bool touched = true;                // see Physics2D::Touch
  bool stepped = false;               // a step ran since the last write-back
  bool inDelivery = false;

  b2Vec2 ToB2(Vec2 v) const { return {v.x * inv, v.y * inv}; }
  Vec2 FromB2(b2Vec2 v) const { return {v.x * ppm, v.y * ppm}; }
};

// ---------------------------------------------------------------- install and lifetime

Physics2D::Physics2D(World& world, const Physics2DDef& def) : m_(std::make_unique<Impl>(def)) {
  m_->owner = &world;
  m_->ppm = def.pixelsPerMetre > 0 ? def.pixelsPerMetre : 100;
  m_->inv = 1.0f / m_->ppm;
  m_->listener.owner = this;
  m_->triggerQuery.owner = this;
  m_->world.SetContactListener(&m_->listener);
  m_->links.reserve(64);
  m_->colliders.reserve(64);
  m_->pairs.reserve(64);
  m_->pending.reserve(32);
  m_->delivering.reserve(32);
  m_->poses.reserve(64);
  m_->reach.reserve(32);
  m_->jumped.reserve(16);
  m_->lateReach.reserve(16);
}

Physics2D::~Physics2D() = default;

namespace {
// Brings in bodies and colliders that were enabled while no physics was installed.
void AdoptTree(Transform* t, const std::function<void(Component*)>& adopt) {
  GameObject* g = t->gameObject();
  if (!g->activeSelf() || g->IsDestroyed()) return;
  for (size_t i = 0; i < g->components().size(); ++i) adopt(g->components()[i].get());
  for (Transform* c : t->children()) AdoptTree(c, adopt);
}
}  // namespace

Physics2D& Physics2D::Install(World& world, const Physics2DDef& def) {
  if (g_phys) {
    if (g_phys->m_->owner == &world) {
      g_phys->SetGravity(def.gravity);
      return *g_phys;
    }
    Shutdown();
  }
  g_phys = new Physics2D(world, def);
  auto token = std::make_shared<HookToken>();
  g_token = token.get();
  FrameHooks& hooks = world.Hooks();
  auto prevPhysics = hooks.physics;
  hooks.physics = [prevPhysics, token](float h) {
    if (prevPhysics) prevPhysics(h);
    if (g_phys && g_token == token.get()) g_phys->FixedStep(h);
  };
  auto prevContacts = hooks.contacts;
  hooks.contacts = [prevContacts, token] {
    if (prevContacts) prevContacts();
    if (g_phys && g_token == token.get()) g_phys->AfterSteps();
  };
  Physics2D* p = g_phys;
  auto adopt = [p](Component* c) {
    if (!c->isActiveAndEnabled()) return;
    if (auto* rb = dynamic_cast<Rigidbody2D*>(c)) p->EnsureBody(rb);
    if (auto* col = dynamic_cast<Collider2D*>(c))
      if (col->st_->index < 0) p->AddCollider(col);
  };
  for (Transform* root : {world.SceneRoot(), world.PersistentRoot()}) AdoptTree(root, adopt);
  return *g_phys;
}

void Physics2D::Shutdown() {
  Physics2D* p = g_phys;
  if (!p) return;
  assert(!p->m_->inDelivery && "Physics2D::Shutdown from a contact callback");
  g_phys = nullptr;
  g_token = nullptr;
  for (Collider2D* c : p->m_->colliders) {
    c->st_->fixture = nullptr;
    c->st_->link = nullptr;
    c->st_->index = -1;
    c->st_->dirty = false;
  }
  for (Link* l : p->m_->links) {
    l->body = nullptr;
    l->index = -1;
    l->colliders.clear();
    l->watch.Forget();
    l->snap = true;
  }
  delete p;  // the b2World frees every body and fixture
}

Physics2D& Physics2D::Get() {
  assert(g_phys && "Physics2D is not installed");
  return *g_phys;
}
bool Physics2D::Exists() { return g_phys != nullptr; }
Physics2D* Physics2D::Installed() { return g_phys; }
Physics2D* Physics2D::ForEnable() {
  if (!g_phys && World::Exists()) Install(World::Get());
  return g_phys;
}

Vec2 Physics2D::gravity() const {
  b2Vec2 g = m_->world.GetGravity();
  return {g.x, g.y};
}
void Physics2D::SetGravity(Vec2 g) {
  m_->def.gravity = g;
  m_->world.SetGravity(b2Vec2(g.x, g.y));
}
float Physics2D::pixelsPerMetre() const { return m_->ppm; }
int Physics2D::BodyCount() const { return m_->world.GetBodyCount(); }
int Physics2D::FixtureCount() const {
  int n = 0;
  for (const Collider2D* c : m_->colliders) n += c->st_->fixture ? 1 : 0;
  return n;
}
int Physics2D::StepCount() const { return static_cast<int>(m_->step); }
int Physics2D::WorldStepCount() const { return m_->worldSteps; }
int Physics2D::PlacementCount() const { return m_->placements; }

void Physics2D::Touch() { m_->touched = true; }

void Physics2D::Place(Link* l, const b2Vec2& p, float angle) {
  l->body->SetTransform(p, angle);
  ++m_->placements;
  m_->touched = true;
}

// ---------------------------------------------------------------- bodies

Physics2D::Link* Physics2D::EnsureBody(Rigidbody2D* rb) {
  Link* l = rb->link_.get();
  if (l->body) return l;
  if (!rb->isActiveAndEnabled()) return nullptr;
  l->rb = rb;
  l->owner = nullptr;
  l->transform = rb->transform();
  CreateB2Body(l, ToB2Type(rb->def_.bodyType));
  // Colliders below that hang on a farther body (or on their own) move to this one.
  for (Collider2D* c : m_->colliders)
    if (c->st_->link != l && IsAncestorOrSelf(l->transform, c->transform())) MarkDirty(c);
  return l;
}

void Physics2D::CreateB2Body(Link* l, int b2type) {
  b2BodyDef bd;
  bd.type = static_cast<b2BodyType>(b2type);
  Transform* t = l->transform;
  bd.position = m_->ToB2(t->position());
  bd.angle = t->rotation() * kDeg2Rad;
  if (Rigidbody2D* rb = l->rb) {
    const Rigidbody2DDef& d = rb->def_;
    if (bd.type != b2_staticBody) {
      bd.linearVelocity = m_->ToB2(d.velocity);
      bd.angularVelocity = d.angularVelocity * kDeg2Rad;
    }
    bd.gravityScale = d.gravityScale;
    bd.fixedRotation = d.freezeRotation;
    bd.bullet = d.bullet;
    bd.linearDamping = d.drag;
    bd.angularDamping = d.angularDrag;
    bd.enabled = d.simulated;
  }
  bd.userData.pointer = reinterpret_cast<uintptr_t>(l);
  l->body = m_->world.CreateBody(&bd);
  Touch();
  l->watch.Forget();
  l->watch.Update(t);
  l->snap = true;  // a pose set between now and the first step is a placement, not a motion
  l->driven = false;
  l->lastPos = bd.position;
  l->lastAngle = bd.angle;
  l->index = static_cast<int>(m_->links.size());
  m_->links.push_back(l);
  ApplyMass(l);
}

void Physics2D::DestroyB2Body(Link* l) {
  if (!l->body) return;
  if (l->stale) --m_->staleCount;
  l->stale = false;
  for (Collider2D* c : l->colliders) {
    c->st_->fixture = nullptr;  // destroyed with the body
    c->st_->link = nullptr;
    MarkDirty(c);               // re-attached elsewhere when still enabled
  }
  l->colliders.clear();
  m_->world.DestroyBody(l->body);  // reports the ends of its touching contacts
  Touch();
  l->body = nullptr;
  auto& v = m_->links;
  int i = l->index;
  if (i >= 0 && i < static_cast<int>(v.size()) && v[i] == l) {
    v[i] = v.back();
    v[i]->index = i;
    v.pop_back();
  }
  l->index = -1;
}

void Physics2D::DisableBody(Rigidbody2D* rb) {
  Link* l = rb->link_.get();
  if (!l->body) return;
  if (l->body->GetType() == b2_dynamicBody) {
    // Kept for when the body comes back.
    rb->def_.velocity = m_->FromB2(l->body->GetLinearVelocity());
    rb->def_.angularVelocity = l->body->GetAngularVelocity() * kRad2Deg;
  }
  DestroyB2Body(l);
}

void Physics2D::ApplyBodyType(Rigidbody2D* rb) {
  Link* l = rb->link_.get();
  if (!l->body) return;
  b2Body* b = l->body;
  b->SetType(ToB2Type(rb->def_.bodyType));  // drops the body's contacts; they are found again next step
  Touch();
  if (b->GetType() != b2_staticBody) {
    b->SetLinearVelocity(m_->ToB2(rb->def_.velocity));
    b->SetAngularVelocity(rb->def_.angularVelocity * kDeg2Rad);
  }
  ApplyMass(l);
  l->snap = true;
  l->driven = false;
  l->lastPos = b->GetPosition();
  l->lastAngle = b->GetAngle();
}

void Physics2D::ApplyMass(Link* l) {
  if (!l->body || !l->rb || l->body->GetType() != b2_dynamicBody) return;
  b2Body* b = l->body;
  b->ResetMassData();
  if (l->rb->def_.useAutoMass) return;
  b2MassData md;
  b->GetMassData(&md);
  float m = std::max(l->rb->def_.mass, 1e-4f);
  if (md.mass > 0) md.I *= m / md.mass;
  md.mass = m;
  b->SetMassData(&md);
}

// ---------------------------------------------------------------- colliders and fixtures

void Physics2D::AddCollider(Collider2D* c) {
  pi::ColliderState& st = *c->st_;
  if (st.index >= 0) return;
  st.index = static_cast<int>(m_->colliders.size());
  m_->colliders.push_back(c);
  MarkDirty(c);
}

void Physics2D::RemoveCollider(Collider2D* c) {
  pi::ColliderState& st = *c->st_;
  DetachFixture(c);
  if (st.ownBody.body) DestroyB2Body(&st.ownBody);
  if (st.dirty) {
    st.dirty = false;
    --m_->dirty;
  }
  auto& v = m_->colliders;
  int i = st.index;
  if (i >= 0 && i < static_cast<int>(v.size()) && v[i] == c) {
    v[i] = v.back();
    v[i]->st_->index = i;
    v.pop_back();
  }
  st.index = -1;
}

void Physics2D::MarkDirty(Collider2D* c) {
  pi::ColliderState& st = *c->st_;
  if (st.index < 0 || st.dirty) return;
  st.dirty = true;
  ++m_->dirty;
}

void Physics2D::FlushDirty() {
  // Attaching may create a body, which sends colliders below it back here: go round until settled.
  for (int round = 0; m_->dirty > 0 && round < 8; ++round) {
    for (size_t i = 0; i < m_->colliders.size(); ++i) {
      Collider2D* c = m_->colliders[i];
      if (!c->st_->dirty) continue;
      c->st_->dirty = false;
      --m_->dirty;
      Attach(c);
    }
  }
}

Rigidbody2D* Physics2D::NearestBody(Collider2D* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    for (const auto& comp : t->gameObject()->components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
        if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Physics2D::Attach(Collider2D* c) {
  DetachFixture(c);
  pi::ColliderState& st = *c->st_;
  Link* target = nullptr;
  if (Rigidbody2D* rb = NearestBody(c)) target = EnsureBody(rb);
  if (target) {
    if (st.ownBody.body) DestroyB2Body(&st.ownBody);
  } else {
    target = &st.ownBody;
    if (!target->body) {
      target->rb = nullptr;
      target->owner = c;
      target->transform = c->transform();
      CreateB2Body(target, b2_staticBody);
    }
  }
  st.link = target;
  target->colliders.push_back(c);
  BuildFixture(c);
  ApplyMass(target);
  if (st.dirty) {  // a body made just now for it sent it back to the queue: it is attached already
    st.dirty = false;
    --m_->dirty;
  }
}

void Physics2D::DetachFixture(Collider2D* c) {
  pi::ColliderState& st = *c->st_;
  Link* l = st.link;
  if (l) {
    if (st.fixture && l->body) {
      l->body->DestroyFixture(st.fixture);  // reports ends of its contacts
      Touch();
    }
    auto& v = l->colliders;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    st.link = nullptr;
    ApplyMass(l);
  }
  st.fixture = nullptr;
}

void Physics2D::BuildFixture(Collider2D* c) {
  pi::ColliderState& st = *c->st_;
  Link* l = st.link;
  Transform* ct = c->transform();
  Transform* bt = l->transform;
  const Vec2 scale = ct->lossyScale();
  // The collider object's pose in the body's frame (world units, degrees); identity on its own object.
  Vec2 rel;
  float relRot = 0;
  st.bodyDepth = 0;
  if (ct != bt) {
    int depth = 0;
    for (Transform* x = ct; x && x != bt; x = x->parent()) ++depth;
    st.bodyDepth = depth;
    const float br = bt->rotation();
    rel = (ct->position() - bt->position()).Rotated(-br);
    relRot = ct->rotation() - br;
    st.watch.Forget();
    st.watch.Update(ct);
  }
  const Collider2DDef& d = c->def_;
  const Vec2 off{d.offset.x * scale.x, d.offset.y * scale.y};
  const Vec2 center = rel + off.Rotated(relRot);

  b2FixtureDef fd;
  fd.density = std::max(d.density, 0.0f);
  fd.friction = std::max(d.friction, 0.0f);
  fd.restitution = std::max(d.bounciness, 0.0f);
  fd.isSensor = d.isTrigger;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  b2PolygonShape box;
  b2CircleShape circle;
  if (c->shape_ == Collider2D::Shape::Box) {
    float hx = std::max(std::fabs(d.size.x * scale.x) * 0.5f * m_->inv, b2_linearSlop);
    float hy = std::max(std::fabs(d.size.y * scale.y) * 0.5f * m_->inv, b2_linearSlop);
    box.SetAsBox(hx, hy, m_->ToB2(center), relRot * kDeg2Rad);
    fd.shape = &box;
  } else {
    float r = std::fabs(d.radius) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    circle.m_radius = std::max(r * m_->inv, b2_linearSlop);
    circle.m_p = m_->ToB2(center);
    fd.shape = &circle;
  }
  st.fixture = l->body->CreateFixture(&fd);
  Touch();
  // Made after the reach was collected: where it can meet a stale follower is not in it.
  if (m_->syncing && (fd.isSensor || l->body->GetType() == b2_dynamicBody)) NoteJump(l, 1e9f);
}

// ---------------------------------------------------------------- the step

void Physics2D::FixedStep(float h) {
  ++m_->step;
  SyncBeforeStep(h);
  StepWorld(h);
  m_->stepped = true;
  TestTriggers();
  Evaluate();
}

void Physics2D::StepWorld(float h) {
  bool awake = false, dynamic = false;
  for (const Link* l : m_->links) {
    const b2Body* b = l->body;
    const b2BodyType type = b->GetType();
    dynamic = dynamic || type == b2_dynamicBody;
    awake = awake || (type != b2_staticBody && b->IsEnabled() && b->IsAwake());
  }
  if (!awake) {
    // Box2D's step moves, solves and updates contacts of awake bodies only, and contacts need a
    // dynamic body. With nothing awake it would only pair the proxies placed since the last step;
    // with nothing placed, made or taken away either, it would do nothing at all (but time itself).
    // Most steps of a target turning with nothing thrown are of these kinds.
    if (!m_->touched) return;
    if (!dynamic) {
      // No pair can form (one side must be dynamic): Box2D's broad phase only takes note of the moves,
      // as its step would, so a later step pairs exactly what it would have paired.
      const_cast<b2ContactManager&>(m_->world.GetContactManager()).FindNewContacts();
      m_->touched = false;
      return;
    }
  }
  m_->world.Step(h, m_->def.velocityIterations, m_->def.positionIterations);
  m_->touched = false;
  ++m_->worldSteps;
}

namespace {
// A transform's world matrix and rotation, each ancestor computed once per step (many bodies share a
// turning target). Same arithmetic as Transform::LocalToWorld and Transform::rotation. Only ancestors are
// kept in `poses`: a body's own pose is rarely anyone's parent, and keeping it would bury the shared
// parent under one entry per sibling (a scan per knife through every knife before it).
template <class Poses>
auto WorldPose(Poses& poses, const Transform* t, bool lookUp = true, bool keep = false,
               pi::LocalMatrix* own = nullptr) -> typename Poses::value_type {
  // Siblings (the knives of one target) ask for the same parent one after another: newest first.
  if (lookUp)
    for (auto it = poses.rbegin(); it != poses.rend(); ++it)
      if (it->t == t) return *it;
  typename Poses::value_type e{t, {}, 0};
  if (t->IsRect()) {
    e.m = t->LocalToWorld();
    e.rot = t->rotation();
  } else {
    const Affine local = own ? own->Of(t) : Affine::TRS(t->localPosition, t->localRotation, t->localScale);
    if (const Transform* p = t->parent()) {
      const auto pe = WorldPose(poses, p, true, true);
      e.m = pe.m * local;
      e.rot = pe.rot + t->localRotation;
    } else {
      e.m = local;
      e.rot = t->localRotation;
    }
  }
  if (keep) poses.push_back(e);
  return e;
}
}  // namespace

namespace {

// Grows a box by `m` metres on every side.
b2AABB Grown(b2AABB b, float m) {
  b.lowerBound -= b2Vec2(m, m);
  b.upperBound += b2Vec2(m, m);
  return b;
}

bool Reaches(const std::vector<b2AABB>& reach, const b2AABB& box) {
  for (const b2AABB& r : reach)
    if (b2TestOverlap(r, box)) return true;
  return false;
}

}  // namespace

void Physics2D::CollectReach(float h) {
  auto& reach = m_->reach;
  reach.clear();
  // Box2D fattens its boxes by b2_aabbExtension and pairs on the fat ones; twice that, plus the way the
  // body goes this step (twice over: speeds change within the step), is always enough.
  constexpr float kMargin = 4 * b2_aabbExtension + 0.05f;
  for (Link* l : m_->links) {
    b2Body* b = l->body;
    if (!b->IsEnabled()) continue;
    const bool dynamic = b->GetType() == b2_dynamicBody;
    const float ahead = dynamic ? 2 * h * b->GetLinearVelocity().Length() : 0;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (!dynamic && !f->IsSensor()) continue;
      reach.push_back(Grown(f->GetAABB(0), kMargin + ahead));
    }
  }
}

bool Physics2D::MayBeReached(const std::vector<b2AABB>& reach, Link* l, const b2Vec2& p) const {
  b2Body* b = l->body;
  const b2Vec2 at = b->GetPosition();
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    const b2AABB& box = f->GetAABB(0);
    if (Reaches(reach, box)) return true;  // where Box2D has it now
    // Where it is going: the same box carried to the new origin, grown by how far it reaches round it.
    const b2Vec2 lo = box.lowerBound - at, hi = box.upperBound - at;
    const float r = std::sqrt(std::max(std::max(lo.LengthSquared(), hi.LengthSquared()),
                                       std::max(b2Vec2(lo.x, hi.y).LengthSquared(), b2Vec2(hi.x, lo.y).LengthSquared())));
    b2AABB there;
    there.lowerBound = p - b2Vec2(r, r);
    there.upperBound = p + b2Vec2(r, r);
    if (Reaches(reach, there)) return true;
  }
  return false;
}

namespace {
// How far any point of the body's fixtures goes when its origin moves by dp and it turns by da.
float Shift(const b2Body* b, const b2Vec2& dp, float da) {
  float r = 0;
  const b2Vec2 at = b->GetPosition();
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
    const b2AABB& box = f->GetAABB(0);
    const b2Vec2 lo = box.lowerBound - at, hi = box.upperBound - at;
    r = std::max(r, std::max(std::fabs(lo.x), std::fabs(hi.x)) + std::max(std::fabs(lo.y), std::fabs(hi.y)));
  }
  return dp.Length() + r * std::fabs(da);
}

bool CanBegin(const b2Body* b) {
  if (b->GetType() == b2_dynamicBody) return true;
  for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (f->IsSensor()) return true;
  return false;
}
}  // namespace

void Physics2D::NoteJump(Link* l, float shift) {
  // The reach is grown by 4 b2_aabbExtension + 0.05 m round every box (see CollectReach). A trigger on
  // a body that is not dynamic is tested on tight boxes: a move of up to 0.35 m stays inside it. A
  // dynamic body pairs on fattened boxes, its own and the follower's (b2_aabbExtension each): 0.2 m.
  constexpr float kSafeTrigger = 0.35f;
  constexpr float kSafeDynamic = 0.2f;
  if (shift <= kSafeDynamic) return;
  const bool dynamic = l->body->GetType() == b2_dynamicBody;
  if ((!dynamic && shift <= kSafeTrigger) || !CanBegin(l->body)) return;
  for (const Link* j : m_->jumped)
    if (j == l) return;
  m_->jumped.push_back(l);
}

void Physics2D::ReachAfterJumps(float h) {
  if (m_->jumped.empty() || m_->staleCount == 0) return;
  // A dynamic body pairs on Box2D's fattened boxes: as much round it as CollectReach gives. A trigger
  // on a body that is not dynamic tests tight boxes where it landed: a hair round it is enough (the
  // wide margin would place every knife it merely passes by).
  constexpr float kMargin = 4 * b2_aabbExtension + 0.05f;
  constexpr float kTriggerMargin = 0.05f;
  auto& late = m_->lateReach;
  late.clear();
  for (Link* l : m_->jumped) {
    const b2Body* b = l->body;
    if (!b || !b->IsEnabled()) continue;
    const bool dynamic = b->GetType() == b2_dynamicBody;
    const float ahead = dynamic ? 2 * h * b->GetLinearVelocity().Length() : 0;
    // Where it is by the end of the step: a kinematic follower moving by velocity is not there yet.
    const bool following = b->GetType() == b2_kinematicBody && !l->driven;
    const b2Transform xf = following ? b2Transform(l->goalPos, b2Rot(l->goalAngle)) : b->GetTransform();
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (!dynamic && !f->IsSensor()) continue;
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, xf, 0);
      late.push_back(Grown(box, dynamic ? kMargin + ahead : kTriggerMargin));
    }
  }
  if (late.empty()) return;
  for (Link* l : m_->links) {
    if (!l->stale || l->body->GetType() != b2_kinematicBody || !MayBeReached(late, l, l->goalPos)) continue;
    l->stale = false;
    --m_->staleCount;
    Place(l, l->goalPos, l->goalAngle);
  }
}

void Physics2D::SyncStale() {
  if (m_->staleCount == 0) return;
  std::vector<Impl::Pose> poses;
  for (Link* l : m_->links) {
    if (!l->stale) continue;
    l->stale = false;
    const auto pose = WorldPose(poses, l->transform);
    Place(l, m_->ToB2(pose.m.Translation()), pose.rot * kDeg2Rad);
  }
  m_->staleCount = 0;
}

void Physics2D::SyncLink(Link* l) {
  if (!l || !l->stale) return;
  std::vector<Impl::Pose> poses;
  const auto pose = WorldPose(poses, l->transform);
  Place(l, m_->ToB2(pose.m.Translation()), pose.rot * kDeg2Rad);
  l->stale = false;
  --m_->staleCount;
}

void Physics2D::SyncBeforeStep(float h) {
  FlushDirty();
  m_->poses.clear();
  CollectReach(h);
  m_->jumped.clear();
  m_->syncing = true;
  const float invH = 1.0f / h;
  constexpr float kMaxMove = 0.9f * b2_maxTranslation;  // farther in one step is a placement, not a motion
  constexpr float kMaxTurn = 0.9f * b2_maxRotation;
  for (Link* l : m_->links) {
    b2Body* b = l->body;
    const pi::PoseWatch::Change ch = l->watch.Update(l->transform);
    if (ch.rescaled())
      for (Collider2D* c : l->colliders)
        if (c->st_->bodyDepth == 0) MarkDirty(c);  // scale (or, for a bodiless one, its parents) changed
    if (!b->IsEnabled()) {
      l->snap = true;
      continue;
    }
    // A scale anywhere above the object moves its origin too (a target growing in carries its rim).
    const bool moved = ch.moved() || ch.rescaled() || l->snap;
    const b2BodyType type = b->GetType();
    if (type == b2_kinematicBody) {
      const Rigidbody2DDef& d = l->rb->def_;
      b2Vec2 v = m_->ToB2(d.velocity);
      float w = d.angularVelocity * kDeg2Rad;
      l->driven = v.x != 0 || v.y != 0 || w != 0;
      // Box2D pairs a kinematic body with dynamic bodies only, once their fattened boxes overlap (a fast
      // body's box reaches ahead of it). A follower with no such pair cannot be hit this step: it is
      // placed and left asleep, which keeps it out of the solver. With a pair it moves by velocity.
      const bool alone = !l->driven && b->GetContactList() == nullptr;
      if (moved || l->stale) {
        const auto pose = WorldPose(m_->poses, l->transform, false, false, &l->local);
        const b2Vec2 p = m_->ToB2(pose.m.Translation());
        const float a = pose.rot * kDeg2Rad;
        const b2Vec2 dp = p - b->GetPosition();
        const float da = std::remainder(a - b->GetAngle(), 2 * b2_pi);
        l->goalPos = p;
        l->goalAngle = a;
        if (CanBegin(b)) NoteJump(l, Shift(b, dp, da));  // a stuck knife never begins a contact itself
        if (alone && !l->snap && !MayBeReached(m_->reach, l, p)) {
          // Nothing can touch it this step: leave its body where it is (moving it costs Box2D a new
          // place in its tree and a pair search, every step, for every knife stuck in a turning
          // target). It is put in place as soon as anything comes near, and before any query.
          if (!l->stale) ++m_->staleCount;
          l->stale = true;
        } else if (alone || l->snap || l->stale || ch.parents || dp.LengthSquared() > kMaxMove * kMaxMove ||
                   std::fabs(da) > kMaxTurn) {
          if (l->stale) --m_->staleCount;
          l->stale = false;
          Place(l, p, a);
        } else {
          // Reach the transform's pose by the end of this step, sweeping the way there.
          v += invH * dp;
          w += invH * da;
        }
      }
      if (alone) {
        if (b->IsAwake()) b->SetAwake(false);
      } else {
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(w);
        if (!b->IsAwake()) b->SetAwake(true);  // a zero velocity would not wake it
      }
    } else if (moved) {
      const auto pose = WorldPose(m_->poses, l->transform);
      const b2Vec2 p = m_->ToB2(pose.m.Translation());
      const float a = pose.rot * kDeg2Rad;
      NoteJump(l, Shift(b, p - b->GetPosition(), std::remainder(a - b->GetAngle(), 2 * b2_pi)));
      if (l->stale) --m_->staleCount;  // a follower just made dynamic (a knife thrown) is placed now
      l->stale = false;
      Place(l, p, a);
      if (type == b2_dynamicBody) b->SetAwake(true);
    }
    if (moved && type != b2_kinematicBody) {
      l->lastPos = b->GetPosition();
      l->lastAngle = b->GetAngle();
    }
    l->snap = false;
  }
  // Colliders on a child of their body's object: rebuilt when their pose relative to the body or any
  // scale on the way changed, re-attached when reparented.
  for (Collider2D* c : m_->colliders) {
    pi::ColliderState& st = *c->st_;
    if (!st.link || st.bodyDepth == 0 || st.dirty) continue;
    const pi::PoseWatch::Change ch = st.watch.Update(c->transform());
    if (ch.parents || ch.poseLevel < st.bodyDepth || ch.scaleLevel != pi::PoseWatch::kNone) MarkDirty(c);
  }
  FlushDirty();
  m_->syncing = false;
  // A trigger or a dynamic body that jumped past the reach finds every follower where it is drawn.
  ReachAfterJumps(h);
}

void Physics2D::WriteBack() {
  if (!m_->stepped) return;
  m_->stepped = false;
  for (Link* l : m_->links) {
    b2Body* b = l->body;
    const b2BodyType type = b->GetType();
    if (type == b2_staticBody || !b->IsEnabled()) continue;
    if (type == b2_kinematicBody && !l->driven) continue;  // it follows its transform, never leads it
    const b2Vec2 p = b->GetPosition();
    const float a = b->GetAngle();
    const bool posChanged = p.x != l->lastPos.x || p.y != l->lastPos.y;
    const bool rotChanged = a != l->lastAngle;
    if (!posChanged && !rotChanged) continue;
    Transform* t = l->transform;
    if (posChanged) t->SetPosition(m_->FromB2(p));
    if (rotChanged) t->SetRotation(a * kRad2Deg);
    l->lastPos = p;
    l->lastAngle = a;
    l->watch.RecaptureSelf(t);
  }
}

// ---------------------------------------------------------------- contacts

namespace {

PairState* FindPair(std::vector<PairState>& pairs, const PairKey& k) {
  for (auto& p : pairs)
    if (p.key == k) return &p;
  return nullptr;
}

// The pair of the two colliders' objects; `flip` tells whether `a` is on the `hi` object.
bool MakeKey(const Collider2D* a, const Collider2D* b, bool sensor, PairKey& key, bool& flip) {
  uint64_t ka = ObjKey(a->gameObject()), kb = ObjKey(b->gameObject());
  if (ka == kb) return false;
  flip = kb < ka;
  key = PairKey{flip ? kb : ka, flip ? ka : kb, sensor};
  return true;
}

PairState& TouchPair(std::vector<PairState>& pairs, const PairKey& k) {
  if (PairState* p = FindPair(pairs, k)) return *p;
  pairs.push_back(PairState{});
  pairs.back().key = k;
  return pairs.back();
}

}  // namespace

void Physics2D::OnBegin(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* ca = FromFixture(fa);
  Collider2D* cb = FromFixture(fb);
  if (!ca || !cb) return;
  const bool sensor = fa->IsSensor() || fb->IsSensor();
  PairKey key;
  bool flip = false;
  if (!MakeKey(ca, cb, sensor, key, flip)) return;
  PairState& s = TouchPair(m_->pairs, key);
  ++s.touching;
  if (!s.was && !s.began) {
    // The first contact of a new pair tells where and how hard.
    s.a = flip ? cb : ca;
    s.b = flip ? ca : cb;
    auto rbOf = [](Collider2D* c) { return c->st_->link ? c->st_->link->rb : nullptr; };
    s.rbA = rbOf(flip ? cb : ca);
    s.rbB = rbOf(flip ? ca : cb);
    s.point = s.normal = s.velA = s.velB = Vec2{};
    if (!sensor) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      const int n = contact->GetManifold()->pointCount;
      b2Vec2 pt(0, 0);
      for (int i = 0; i < n; ++i) pt += wm.points[i];
      if (n > 0) pt *= 1.0f / static_cast<float>(n);
      const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(pt);
      const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(pt);
      const Vec2 nrm{wm.normal.x, wm.normal.y};  // from fixture A toward fixture B
      s.point = m_->FromB2(pt);
      s.normal = flip ? -nrm : nrm;
      s.velA = m_->FromB2(flip ? vb : va);
      s.velB = m_->FromB2(flip ? va : vb);
    }
  }
  s.began = true;
}

void Physics2D::OnEnd(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* ca = FromFixture(fa);
  Collider2D* cb = FromFixture(fb);
  if (!ca || !cb) return;
  PairKey key;
  bool flip = false;
  if (!MakeKey(ca, cb, fa->IsSensor() || fb->IsSensor(), key, flip)) return;
  if (PairState* s = FindPair(m_->pairs, key)) s->touching = std::max(0, s->touching - 1);
}

void Physics2D::TestTriggers() {
  // Box2D makes no contacts between two bodies neither of which is dynamic; a trigger on a kinematic
  // or static body still has to notice kinematic and static colliders (a kinematic bullet entering a
  // static chest). Only triggers on non-dynamic bodies ask; they are few.
  for (Collider2D* c : m_->colliders) {
    pi::ColliderState& st = *c->st_;
    if (!st.fixture || !c->def_.isTrigger) continue;
    b2Body* b = st.link->body;
    if (b->GetType() == b2_dynamicBody || !b->IsEnabled()) continue;
    m_->triggerQuery.self = st.fixture;
    m_->world.QueryAABB(&m_->triggerQuery, st.fixture->GetAABB(0));
  }
}

void Physics2D::TriggerCandidate(b2Fixture* self, b2Fixture* other) {
  if (other == self) return;
  b2Body* sb = self->GetBody();
  b2Body* ob = other->GetBody();
  if (sb == ob || ob->GetType() == b2_dynamicBody) return;  // same body never; dynamic: Box2D's own
  if (sb->GetType() == b2_staticBody && ob->GetType() == b2_staticBody) return;
  if (!b2TestOverlap(self->GetAABB(0), other->GetAABB(0))) return;  // tight boxes first
  if (!ShapesOverlap(self->GetShape(), sb->GetTransform(), other->GetShape(), ob->GetTransform())) return;
  Collider2D* ca = FromFixture(self);
  Collider2D* cb = FromFixture(other);
  if (!ca || !cb) return;
  PairKey key;
  bool flip = false;
  if (!MakeKey(ca, cb, true, key, flip)) return;
  PairState& s = TouchPair(m_->pairs, key);
  if (!s.was && !s.began) {
    s.a = flip ? cb : ca;
    s.b = flip ? ca : cb;
    auto rbOf = [](Collider2D* c) { return c->st_->link ? c->st_->link->rb : nullptr; };
    s.rbA = rbOf(flip ? cb : ca);
    s.rbB = rbOf(flip ? ca : cb);
    s.point = s.normal = s.velA = s.velB = Vec2{};
  }
  if (!s.was) s.began = true;
  s.triggerStep = m_->step;
}

void Physics2D::Evaluate() {
  auto& pairs = m_->pairs;
  for (size_t i = 0; i < pairs.size();) {
    PairState& s = pairs[i];
    const bool now = s.touching > 0 || s.triggerStep == m_->step;
    if (!s.was && (now || s.began)) {
      // New this step. Once per frame: a pair that began in an earlier step of this frame is queued.
      bool queued = false;
      for (const auto& e : m_->pending) queued = queued || e.key == s.key;
      if (!queued) m_->pending.push_back(ContactEvent{s.key, s.a, s.b, s.rbA, s.rbB, s.point, s.normal, s.velA, s.velB});
    }
    s.was = now;
    s.began = false;
    if (!now) {
      pairs[i] = pairs.back();
      pairs.pop_back();
    } else {
      ++i;
    }
  }
}

// ---------------------------------------------------------------- delivery

namespace {

bool Live(const Collider2D* c) { return c && c->isActiveAndEnabled() && !c->gameObject()->IsDestroyed(); }

// Every component of `self`'s object hears of `other`, while the object stays alive and active.
void DeliverTo(Collider2D* self, Collider2D* other, const ContactEvent& e, bool selfIsA) {
  GameObject* go = self->gameObject();
  const auto& comps = go->components();
  const size_t n = comps.size();  // components added by a callback hear of the next contact
  if (e.key.sensor) {
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
      if (go->IsDestroyed() || !go->activeInHierarchy()) return;
      comps[i]->OnTriggerEnter2D(other);
    }
    return;
  }
  Collision2D col;
  col.collider = other;
  col.rigidbody = selfIsA ? e.rbB.Get() : e.rbA.Get();
  col.otherCollider = self;
  col.point = e.point;
  col.normal = selfIsA ? -e.normal : e.normal;
  col.relativeVelocity = selfIsA ? e.velB - e.velA : e.velA - e.velB;
  for (size_t i = 0; i < n && i < comps.size(); ++i) {
    if (go->IsDestroyed() || !go->activeInHierarchy()) return;
    comps[i]->OnCollisionEnter2D(col);
  }
}

void Deliver(const ContactEvent& e) {
  Collider2D* a = e.a.Get();
  Collider2D* b = e.b.Get();
  if (!Live(a) || !Live(b)) return;  // one side went away since the contact was recorded
  DeliverTo(a, b, e, true);
  a = e.a.Get();
  b = e.b.Get();
  if (!a || !Live(b)) return;  // the first side's reaction may have switched the second off
  DeliverTo(b, a, e, false);
}

}  // namespace

void Physics2D::AfterSteps() {
  WriteBack();
  if (m_->pending.empty() || m_->inDelivery) return;
  m_->delivering.swap(m_->pending);  // both keep their capacity: no allocation per frame
  m_->inDelivery = true;
  for (size_t i = 0; i < m_->delivering.size(); ++i) Deliver(m_->delivering[i]);
  m_->delivering.clear();
  m_->inDelivery = false;
}

// ---------------------------------------------------------------- queries

Collider2D* Physics2D::OverlapPoint(Vec2 worldPoint) {
  FlushDirty();
  SyncStale();
  struct Query final : b2QueryCallback {
    b2Vec2 p;
    b2Fixture* hit = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      if (!f->TestPoint(p)) return true;
      hit = f;
      return false;
    }
  } q;
  q.p = m_->ToB2(worldPoint);
  b2AABB box;
  const b2Vec2 e(b2_linearSlop, b2_linearSlop);
  box.lowerBound = q.p - e;
  box.upperBound = q.p + e;
  m_->world.QueryAABB(&q, box);
  return q.hit ? FromFixture(q.hit) : nullptr;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance) {
  FlushDirty();
  SyncStale();
  RaycastHit2D hit;
  const Vec2 d = direction.Normalized();
  if ((d.x == 0 && d.y == 0) || !(distance > 0)) return hit;
  struct Ray final : b2RayCastCallback {
    b2Fixture* f = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* fx, const b2Vec2& p, const b2Vec2& n, float frac) override {
      f = fx;
      point = p;
      normal = n;
      fraction = frac;
      return frac;  // clip the ray: the closest hit wins
    }
  } r;
  m_->world.RayCast(&r, m_->ToB2(origin), m_->ToB2(origin + d * distance));
  if (!r.f) return hit;
  hit.collider = FromFixture(r.f);
  hit.point = m_->FromB2(r.point);
  hit.normal = {r.normal.x, r.normal.y};
  hit.fraction = r.fraction;
  hit.distance = r.fraction * distance;
  return hit;
}

}  // namespace engine

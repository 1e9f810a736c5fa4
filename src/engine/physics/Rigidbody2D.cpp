#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cctype>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

VOSTREL_COMPONENT(Rigidbody2D, "Rigidbody2D");

Rigidbody2D::Rigidbody2D() : link_(std::make_unique<physics_internal::BodyLink>()) {}
Rigidbody2D::Rigidbody2D(const Rigidbody2DDef& def)
    : def_(def), link_(std::make_unique<physics_internal::BodyLink>()) {}

// link_ is still alive here, since members are destroyed after this body runs. With no physics
// installed there is nobody to hand the body to, so the call is skipped.
Rigidbody2D::~Rigidbody2D() {
  if (link_->body)
    if (Physics2D* p = Physics2D::Installed()) p->DisableBody(this);
}

void Rigidbody2D::OnEnable() {
  if (Physics2D* p = Physics2D::ForEnable()) p->EnsureBody(this);
}

void Rigidbody2D::OnDisable() {
  if (link_->body)
    if (Physics2D* p = Physics2D::Installed()) p->DisableBody(this);
}

namespace {
// World units per metre: at 100, a speed of 250 units per second is 2.5 m/s for Box2D.
float Ppm() { return Physics2D::Get().pixelsPerMetre(); }
}  // namespace

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type == def_.bodyType) return;
  if (link_->body && link_->body->GetType() == b2_dynamicBody) {
    // Must run before def_.bodyType changes: velocity() and angularVelocity() read the live body
    // only while def_ says Dynamic, and would return the older stored values afterwards.
    def_.velocity = velocity();  // the usual engines keep the motion across the change
    def_.angularVelocity = angularVelocity();
  }
  def_.bodyType = type;
  if (link_->body) Physics2D::Get().ApplyBodyType(this);
}

void Rigidbody2D::SetGravityScale(float s) {
  def_.gravityScale = s;
  if (link_->body) link_->body->SetGravityScale(s);
}

// Box2D gives kinematic and static bodies no mass, so for those the stored setting is returned
// instead.
float Rigidbody2D::mass() const {
  if (link_->body && link_->body->GetType() == b2_dynamicBody) {
    Physics2D::Get().FlushDirty();
    return link_->body->GetMass();
  }
  return def_.mass;
}

void Rigidbody2D::SetUseAutoMass(bool on) {
  def_.useAutoMass = on;
  if (link_->body) Physics2D::Get().ApplyMass(link_.get());
}

Vec2 Rigidbody2D::velocity() const {
  // Reports zero without clearing def_.velocity, so the stored value is there again after a change
  // to another type.
  if (def_.bodyType == RigidbodyType2D::Static) return {};
  if (link_->body && def_.bodyType == RigidbodyType2D::Dynamic) {
    b2Vec2 v = link_->body->GetLinearVelocity();
    float k = Ppm();
    return {v.x * k, v.y * k};
  }
  return def_.velocity;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  def_.velocity = v;
  // For the other types the value stays in def_ and the Box2D body is not touched.
  if (link_->body && def_.bodyType == RigidbodyType2D::Dynamic) {
    float k = 1.0f / Ppm();
    link_->body->SetLinearVelocity(b2Vec2(v.x * k, v.y * k));
  }
}

float Rigidbody2D::angularVelocity() const {
  if (def_.bodyType == RigidbodyType2D::Static) return 0;
  if (link_->body && def_.bodyType == RigidbodyType2D::Dynamic) return link_->body->GetAngularVelocity() * kRad2Deg;
  return def_.angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degPerSec) {
  def_.angularVelocity = degPerSec;
  if (link_->body && def_.bodyType == RigidbodyType2D::Dynamic)
    link_->body->SetAngularVelocity(degPerSec * kDeg2Rad);
}

void Rigidbody2D::SetFreezeRotation(bool on) {
  def_.freezeRotation = on;
  if (!link_->body) return;
  link_->body->SetFixedRotation(on);  // resets the mass data
  // Has to follow SetFixedRotation, which recomputes the mass from the fixtures' densities and
  // would otherwise discard a mass set by hand.
  Physics2D::Get().ApplyMass(link_.get());
}

void Rigidbody2D::SetSimulated(bool on) {
  def_.simulated = on;
  if (!link_->body) return;
  link_->body->SetEnabled(on);
  link_->snap = true;
  Physics2D::Get().Touch();
}

void Rigidbody2D::SetBullet(bool on) {
  def_.bullet = on;
  if (link_->body) link_->body->SetBullet(on);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  b2Body* b = link_->body;
  if (!b || b->GetType() != b2_dynamicBody) return;
  Physics2D::Get().FlushDirty();  // colliders enabled just before count towards the mass
  float k = 1.0f / Ppm();
  b2Vec2 f(force.x * k, force.y * k);
  if (mode == ForceMode2D::Impulse)
    b->ApplyLinearImpulseToCenter(f, true);
  else
    b->ApplyForceToCenter(f, true);
}

Vec2 Rigidbody2D::position() const {
  if (!link_->body) return transform()->position();
  // A stale link is synced before the body is read; rotation() does the same, so the two agree on
  // the pose.
  if (link_->stale) Physics2D::Get().SyncLink(link_.get());
  b2Vec2 p = link_->body->GetPosition();
  float k = Ppm();
  return {p.x * k, p.y * k};
}

float Rigidbody2D::rotation() const {
  if (!link_->body) return transform()->rotation();
  if (link_->stale) Physics2D::Get().SyncLink(link_.get());
  return link_->body->GetAngle() * kRad2Deg;
}

bool Rigidbody2D::IsAwake() const { return link_->body && link_->body->IsAwake(); }
bool Rigidbody2D::InWorld() const { return link_->body != nullptr; }

// Fills def_ only; no call here reaches a body.
void Rigidbody2D::Configure(const nlohmann::json& j, ContentContext& ctx) {
  bool kinematic = false;
  if (j.contains("isKinematic")) {
    ctx.Read(j, "isKinematic", kinematic);
    def_.bodyType = kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
  }
  std::string type;
  ctx.Read(j, "bodyType", type);
  // Comes after isKinematic and so wins over it: isKinematic true with bodyType "Dynamic" ends up
  // dynamic.
  if (!type.empty()) {
    std::string t;
    // The unsigned char cast is needed because std::tolower is undefined for negative values,
    // which non-ASCII bytes can be.
    for (char c : type) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "dynamic")
      def_.bodyType = RigidbodyType2D::Dynamic;
    else if (t == "kinematic")
      def_.bodyType = RigidbodyType2D::Kinematic;
    else if (t == "static")
      def_.bodyType = RigidbodyType2D::Static;
    else
      ctx.Fail("bodyType", "expected one of \"Dynamic\", \"Kinematic\", \"Static\", got \"" + type + "\"");
  }
  ctx.Read(j, "gravityScale", def_.gravityScale);
  ctx.Read(j, "mass", def_.mass);
  ctx.Read(j, "useAutoMass", def_.useAutoMass);
  ctx.Read(j, "velocity", def_.velocity);
  ctx.Read(j, "angularVelocity", def_.angularVelocity);
  ctx.Read(j, "drag", def_.drag);
  ctx.Read(j, "angularDrag", def_.angularDrag);
  ctx.Read(j, "freezeRotation", def_.freezeRotation);
  ctx.Read(j, "simulated", def_.simulated);
  ctx.Read(j, "bullet", def_.bullet);
  // Written as a negated test so that NaN is rejected along with zero and negative masses.
  if (!def_.useAutoMass && !(def_.mass > 0)) ctx.Fail("mass", "must be above 0");
  if (def_.drag < 0) ctx.Fail("drag", "must not be negative");
  if (def_.angularDrag < 0) ctx.Fail("angularDrag", "must not be negative");
}

}  // namespace engine

#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

VOSTREL_COMPONENT(BoxCollider2D, "BoxCollider2D");
VOSTREL_COMPONENT(CircleCollider2D, "CircleCollider2D");

Collider2D::Collider2D(Shape s, const Collider2DDef& def)
    : def_(def), shape_(s), st_(std::make_unique<physics_internal::ColliderState>()) {}

Collider2D::~Collider2D() {
  // Physics2D keeps raw pointers to this collider, so they must go before it does. Installed,
  // unlike ForEnable, never creates a physics world just to leave it.
  if (st_->index >= 0 || st_->fixture || st_->ownBody.body)
    if (Physics2D* p = Physics2D::Installed()) p->RemoveCollider(this);
}

void Collider2D::OnEnable() {
  if (Physics2D* p = Physics2D::ForEnable()) p->AddCollider(this);
}

void Collider2D::OnDisable() {
  if (st_->index >= 0)
    if (Physics2D* p = Physics2D::Installed()) p->RemoveCollider(this);
}

void Collider2D::Changed() {
  // An unlisted collider needs no mark, as enabling builds from `def_` anyway. Several changes
  // before a flush cost one rebuild.
  if (st_->index >= 0)
    if (Physics2D* p = Physics2D::Installed()) p->MarkDirty(this);
}

void BoxCollider2D::SetSize(Vec2 s) {
  if (def_.size == s) return;
  def_.size = s;
  Changed();
}

void CircleCollider2D::SetRadius(float r) {
  if (def_.radius == r) return;
  def_.radius = r;
  Changed();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  // Until the flush, `link` may still be null or name the previous body.
  if (st_->dirty)
    if (Physics2D* p = Physics2D::Installed()) p->FlushDirty();
  return st_->link ? st_->link->rb : nullptr;
}

bool Collider2D::InWorld() const {
  if (st_->dirty)
    if (Physics2D* p = Physics2D::Installed()) p->FlushDirty();
  return st_->fixture != nullptr;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  if (!InWorld()) return false;
  // Box2D works in metres: at 100 units per metre, (250, 50) is tested as (2.5, 0.5).
  float k = 1.0f / Physics2D::Get().pixelsPerMetre();
  return st_->fixture->TestPoint(b2Vec2(world.x * k, world.y * k));
}

void Collider2D::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "isTrigger", def_.isTrigger);
  ctx.Read(j, "offset", def_.offset);
  ctx.Read(j, "density", def_.density);
  ctx.Read(j, "friction", def_.friction);
  ctx.Read(j, "bounciness", def_.bounciness);
  if (shape_ == Shape::Box) {
    ctx.Read(j, "size", def_.size);
    // Zero passes: BuildFixture raises a zero extent to b2_linearSlop.
    if (def_.size.x < 0 || def_.size.y < 0) ctx.Fail("size", "must not be negative");
  } else {
    ctx.Read(j, "radius", def_.radius);
    if (def_.radius < 0) ctx.Fail("radius", "must not be negative");
  }
  if (def_.density < 0) ctx.Fail("density", "must not be negative");
}

}  // namespace engine

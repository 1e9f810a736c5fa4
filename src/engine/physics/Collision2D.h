// Collision2D and RaycastHit2D: what the physics module tells game code about a contact or a ray hit.
//
// A Collision2D is made for each side of a new contact and handed to OnCollisionEnter2D of every
// component of that side's object, after the physics steps of the frame. It is valid during the call
// only: keep a Ref to what you need. Field names follow the usual engines, including their odd one:
// `collider` is the OTHER object's collider and `otherCollider` is the receiving object's own.
// Units: world units (100 per metre, see Physics2D.h), seconds.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct Collision2D {
  Collider2D* collider = nullptr;       // the other object's collider that touched
  Rigidbody2D* rigidbody = nullptr;     // the body the other collider is on; null for a bodiless collider
  Collider2D* otherCollider = nullptr;  // the receiving object's own collider that touched
  Vec2 point;                           // world position of the contact (mean of its manifold points)
  Vec2 normal;                          // unit vector from the other collider toward the receiver
  Vec2 relativeVelocity;                // the other's velocity minus the receiver's at `point`, before the
                                        // contact was solved (world units per second)

  GameObject* gameObject() const;       // the other collider's object
  Transform* transform() const;         // its transform
};

// The closest collider a ray met (Physics2D::Raycast). Converts to false when the ray met nothing.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;           // world position where the ray met the collider's surface
  Vec2 normal;          // the surface normal there
  float distance = 0;   // from the ray's origin, world units
  float fraction = 0;   // distance / the ray's length
  explicit operator bool() const { return collider != nullptr; }
};

}  // namespace engine

// Rigidbody2D: puts its object under the physics world as one Box2D body.
//
//   Dynamic    moved by the world (gravity, velocity, forces, contacts); writes its pose back to its
//              transform after the steps (converted to parent-local when the object has a parent).
//   Kinematic  follows its transform: before each step it takes the transform's world pose (under
//              turning parents too), swept by velocity whenever a dynamic body is close enough to be
//              hit, so fast bodies meet it; a velocity set on it is added on top, and then its pose
//              is written back to the transform.
//   Static     takes its transform's pose when the transform moved; never moves on its own.
// Colliders on the object and on descendants without a Rigidbody2D of their own are this body's
// fixtures (Collider2D.h). The body exists while the component is enabled and its object active; an
// object's own child with a Rigidbody2D is a separate body. Changing the type at run time is allowed
// from any game code (contact callbacks included, as they run outside the step).
// Units: world units (100 per metre, Physics2D.h), degrees, seconds, mass in kilograms.
// Content: {"type":"Rigidbody2D", "bodyType":"Dynamic"|"Kinematic"|"Static", "isKinematic":false,
//           "gravityScale":1, "mass":1, "useAutoMass":false, "velocity":[x,y], "angularVelocity":0,
//           "drag":0, "angularDrag":0.05, "freezeRotation":false, "simulated":true, "bullet":false}
// Main thread only.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

namespace physics_internal {
struct BodyLink;
}

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D { Force, Impulse };

// Every setting of a body, with its default.
struct Rigidbody2DDef {
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  float mass = 1;              // kilograms; ignored with useAutoMass (the colliders' density decides)
  bool useAutoMass = false;
  Vec2 velocity;               // world units per second
  float angularVelocity = 0;   // degrees per second, counter-clockwise
  float drag = 0;              // linear damping
  float angularDrag = 0.05f;   // angular damping
  bool freezeRotation = false;
  bool simulated = true;       // false: the body and its colliders leave the world until set again
  bool bullet = false;         // continuous collision against other dynamic bodies too
};

class Rigidbody2D : public Component {
 public:
  Rigidbody2D();
  explicit Rigidbody2D(const Rigidbody2DDef& def);
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return def_.bodyType; }
  // Dynamic -> kinematic keeps the current velocity (zero it yourself to stop); kinematic -> dynamic
  // starts from the velocity set on the body. The next step takes the transform's pose without sweeping.
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return def_.bodyType == RigidbodyType2D::Kinematic; }
  // true: kinematic; false: dynamic.
  void SetIsKinematic(bool on) { SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic); }

  float gravityScale() const { return def_.gravityScale; }
  void SetGravityScale(float s);
  // The body's mass (kilograms): the set one, or with useAutoMass the colliders' area times density.
  float mass() const;
  bool useAutoMass() const { return def_.useAutoMass; }
  void SetUseAutoMass(bool on);

  // Dynamic: the body's velocity. Kinematic: the velocity set on it (its transform-following motion is
  // not included). Static: zero. World units per second.
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  // Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degPerSec);
  float drag() const { return def_.drag; }
  float angularDrag() const { return def_.angularDrag; }
  bool freezeRotation() const { return def_.freezeRotation; }
  void SetFreezeRotation(bool on);
  bool simulated() const { return def_.simulated; }
  void SetSimulated(bool on);
  bool bullet() const { return def_.bullet; }
  void SetBullet(bool on);

  // Dynamic bodies only (others ignore it): a force for the next step, or an impulse now. World units:
  // a force of f changes the velocity by f / mass per second, an impulse of j by j / mass at once.
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void AddImpulse(Vec2 impulse) { AddForce(impulse, ForceMode2D::Impulse); }

  // The body's pose as last stepped (the transform's when the body is not in the world).
  Vec2 position() const;
  float rotation() const;
  bool IsAwake() const;
  // True while the body exists in the physics world (enabled, active, physics installed).
  bool InWorld() const;

  const Rigidbody2DDef& def() const { return def_; }
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics2D;
  Rigidbody2DDef def_;
  std::unique_ptr<physics_internal::BodyLink> link_;
};

}  // namespace engine

// Collider2D, BoxCollider2D, CircleCollider2D: shapes in the physics world.
//
// Which body a collider is on: the nearest enabled Rigidbody2D on its own object or an ancestor (the
// usual engines' rule). On its own object's body the shape sits at `offset`; on an ancestor's body it
// sits at its object's pose relative to that body's object (a rim pickup under a turning target turns
// with the target's body, exactly). With no Rigidbody2D above it, the collider gets a static body of its
// own that takes its transform's pose whenever the transform moved.
// Shapes scale with the object's lossy scale (boxes per axis, circles by the larger axis); the fixture is
// rebuilt when the scale, the relative pose or a field changes. A disabled collider or an inactive
// object has no fixture in the world; enabling builds it again before the next step.
// A trigger (isTrigger) reports OnTriggerEnter2D and never pushes anything. Triggers also meet
// kinematic and static colliders (a kinematic bullet entering a static chest's trigger), which Box2D
// alone would not report. Two colliders on the same body never meet.
// Content: {"type":"BoxCollider2D", "size":[w,h], "offset":[x,y], "isTrigger":false,
//           "density":1, "friction":0.4, "bounciness":0, "enabled":true}
//          {"type":"CircleCollider2D", "radius":r, "offset":[x,y], "isTrigger":false, ...}
// Main thread only.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody2D;
namespace physics_internal {
struct ColliderState;
}

// Every setting of a collider, with its default (size for boxes, radius for circles).
struct Collider2DDef {
  bool isTrigger = false;
  Vec2 offset;              // in the object's local units
  float density = 1;        // kilograms per square metre (used with Rigidbody2D::useAutoMass)
  float friction = 0.4f;
  float bounciness = 0;     // restitution
  Vec2 size{100, 100};      // box: width and height in local units
  float radius = 50;        // circle: radius in local units
};

class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle };
  ~Collider2D() override;

  Shape shape() const { return shape_; }
  bool isTrigger() const { return def_.isTrigger; }
  Vec2 offset() const { return def_.offset; }
  float density() const { return def_.density; }
  float friction() const { return def_.friction; }
  float bounciness() const { return def_.bounciness; }

  // The Rigidbody2D whose body carries this collider (null: its own static body, or not in the world).
  Rigidbody2D* attachedRigidbody() const;
  // True while the collider has a fixture in the world (pending changes are applied first).
  bool InWorld() const;
  // True when the shape, as of the last step, contains the world point.
  bool OverlapPoint(Vec2 world) const;

  const Collider2DDef& def() const { return def_; }
  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider2D(Shape s, const Collider2DDef& def);
  void Changed();  // a field changed: rebuild the fixture before the next step
  Collider2DDef def_;

 private:
  friend class Physics2D;
  Shape shape_;
  std::unique_ptr<physics_internal::ColliderState> st_;
};

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Shape::Box, {}) {}
  explicit BoxCollider2D(const Collider2DDef& def) : Collider2D(Shape::Box, def) {}
  Vec2 size() const { return def_.size; }
  void SetSize(Vec2 s);
};

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Shape::Circle, {}) {}
  explicit CircleCollider2D(const Collider2DDef& def) : Collider2D(Shape::Circle, def) {}
  float radius() const { return def_.radius; }
  void SetRadius(float r);
};

}  // namespace engine

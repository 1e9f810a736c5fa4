// Helpers for the physics tests: a component that records contacts, one that turns its object, and
// small builders for bodies and colliders.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine::test {

// Counts and remembers the contacts its object hears of; optional reactions run inside the callback.
struct ContactProbe : Component {
  int collisions = 0;
  int triggers = 0;
  Collision2D last;                     // the last collision (pointers valid during the frame only)
  std::string lastOther;                // name of the other object of the last contact
  std::vector<std::string> others;      // every contact's other object, in order
  Vec2 velocityAtTrigger;               // this object's body velocity when its last trigger arrived
  std::function<void(const Collision2D&)> onCollision;
  std::function<void(Collider2D*)> onTrigger;

  void OnCollisionEnter2D(const Collision2D& c) override {
    ++collisions;
    last = c;
    lastOther = c.gameObject()->name();
    others.push_back(lastOther);
    if (onCollision) onCollision(c);
  }
  void OnTriggerEnter2D(Collider2D* other) override {
    ++triggers;
    lastOther = other->gameObject()->name();
    others.push_back(lastOther);
    if (auto* rb = GetComponent<Rigidbody2D>()) velocityAtTrigger = rb->velocity();
    if (onTrigger) onTrigger(other);
  }
};

// Turns its object about z at `degPerSec` in Update (as a tween would: after the physics steps).
struct Spin : Component {
  float degPerSec = 0;
  explicit Spin(float d = 0) : degPerSec(d) {}
  void Update() override { transform()->localRotation += degPerSec * Time::deltaTime(); }
};

inline GameObject* MakeObject(const std::string& name, Vec2 pos, Transform* parent = nullptr) {
  GameObject* g = GameObject::Create(name, parent);
  g->transform()->localPosition = pos;
  return g;
}

inline Rigidbody2D* AddBody(GameObject* g, RigidbodyType2D type, float gravityScale = 1) {
  Rigidbody2DDef d;
  d.bodyType = type;
  d.gravityScale = gravityScale;
  return g->AddComponent<Rigidbody2D>(d);
}

inline BoxCollider2D* AddBox(GameObject* g, Vec2 size, bool trigger = false, Vec2 offset = {}) {
  Collider2DDef d;
  d.size = size;
  d.isTrigger = trigger;
  d.offset = offset;
  return g->AddComponent<BoxCollider2D>(d);
}

inline CircleCollider2D* AddCircle(GameObject* g, float radius, bool trigger = false, Vec2 offset = {}) {
  Collider2DDef d;
  d.radius = radius;
  d.isTrigger = trigger;
  d.offset = offset;
  return g->AddComponent<CircleCollider2D>(d);
}

}  // namespace engine::test

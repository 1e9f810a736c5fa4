// RimPickup: what a coin (Gold) and a cash note (Money) on a target's rim share. A knife passing through
// one collects it: the collect effect plays where it was, an icon flies to the balance box, the value is
// added to the box's collected amount (held there until the level is won), and the pickup leaves the
// target and is destroyed 3 s later. The knife keeps flying and may still stick.
//
// Each kind keeps its own content fields and says which balance its value goes to.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "state/ItemType.h"

namespace engine {
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

class RimPickup : public engine::Component {
 public:
  engine::Ref<engine::SpriteRenderer> Sprite;  // the pickup's picture
  engine::Ref<engine::Rigidbody2D> rb;         // the first rigid body among its own parts
  std::string balanceEffect;                   // effect template created where it is collected
  bool isHited = false;

  // Physics: a collider tagged "Knife" entered the pickup's trigger.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Awake() override;

 protected:
  explicit RimPickup(ItemType kind) : kind_(kind) {}
  // The fields every kind reads: the picture and the collect effect.
  void ConfigureShared(const nlohmann::json& j, engine::ContentContext& ctx);
  // The kind's collect sound ("" plays none).
  virtual const std::string& HitAudio() const = 0;
  // Adds the pickup's value to the balance box's collected amount of its kind.
  virtual void AddToBox() = 0;

 private:
  ItemType kind_;
};

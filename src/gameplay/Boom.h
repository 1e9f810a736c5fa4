// Boom: a bomb on a target's rim, from stage 3 of level 8 on. A knife passing through it costs a life,
// never sticks, and the blast clears the rim around the bomb (Circle::TriggerBoom).
//
// Created by Circle::SpawnBoom (which sets `spAngle`) from the "BoomItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D, a trigger CircleCollider2D and a BoxCollider2D (the first, switched off by a
// hit), tagged "Boom".
// Content: {"type":"Boom", "Sprite":{"path":"./"}, "boomHitAudio":{"clip":...}, "boomRegion":50,
//           "boomEffect":{"template":...}, "boomHited":{"template":...}}
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Knife;

namespace engine {
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

class Boom : public engine::Component {
 public:
  std::string boomHited;                       // hit particles (template; the blast is boomEffect)
  engine::Ref<engine::SpriteRenderer> Sprite;  // the bomb's picture
  std::string boomHitAudio;                    // blast sound (played at volume 0.3)
  int boomRegion = 50;                         // not read: the blast clears 60 degrees
  engine::Ref<engine::Rigidbody2D> rb;         // the first rigid body among its own parts
  bool isHited = false;
  int spAngle = 0;                             // its rim angle
  std::string boomEffect;                      // blast effect template

  // The rim width the blast clears around the bomb (TriggerBoom's length).
  static constexpr int kBlastArc = 60;

  // Physics: a collider tagged "Knife" entered the bomb's trigger.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 private:
  // The knife that went through: hidden, colliders off, destroyed 2 s later; the last knife of the
  // supply is given back.
  void SpendKnife(Knife* k);
};

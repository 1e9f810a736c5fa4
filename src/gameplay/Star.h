// Star: a star on a target's rim. A knife passing through it sends it flying to the special-level door,
// where it credits 10 progress points (GamePlayManager::OnHitStar).
//
// Created by Circle::SpawnStar (which sets `spAngle`) from the "StarItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D and a trigger CircleCollider2D, tagged "Star".
// Content: {"type":"Star", "starHitClip":{"clip":...}, "effectPrefab":{"template":...}}
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody2D;
}

class Star : public engine::Component {
 public:
  std::string starHitClip;              // hit sound
  engine::Ref<engine::Rigidbody2D> rb;  // the first rigid body among its own parts
  bool isHited = false;
  std::string effectPrefab;             // effect template created where it is hit
  int spAngle = 0;                      // its rim angle

  // Physics: a collider tagged "Knife" entered the star's trigger.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

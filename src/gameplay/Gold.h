// Gold: a coin on a target's rim. A knife passing through it collects it: the coins fly to the balance
// box and are held there until the level is won. The knife keeps flying and may still stick.
//
// Created by Circle::SpawnGold (which sets `value`) from the "GoldItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D and a trigger CircleCollider2D, tagged "Gold".
// Content: {"type":"Gold", "Sprite":{"path":"./"}, "goldHitAudio":{"clip":...},
//           "balanceEffect":{"template":...}, "goldHited":{"template":...}}
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody2D;
class SpriteRenderer;
}  // namespace engine

class Gold : public engine::Component {
 public:
  std::string goldHited;                       // hit particles (template; the collect effect is balanceEffect)
  engine::Ref<engine::SpriteRenderer> Sprite;  // the coin's picture
  std::string goldHitAudio;                    // collect sound
  int value = 0;                               // coins added to the collected gold
  engine::Ref<engine::Rigidbody2D> rb;         // the first rigid body among its own parts
  std::string balanceEffect;                   // effect template created where it is collected
  bool isHited = false;

  // Physics: a collider tagged "Knife" entered the coin's trigger.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

// Money: a cash note on a target's rim. A knife passing through it collects it: the cash flies to the
// balance box and is held there until the level is won. The knife keeps flying and may still stick.
//
// Created by Circle::SpawnMoney (which sets `value`) from the "MoneyItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D and a trigger CircleCollider2D, tagged "Money".
// Content: {"type":"Money", "Sprite":{"path":"./"}, "moneyHitAudio":{"clip":...},
//           "balanceEffect":{"template":...}, "moneyHited":{"template":...}}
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

class Money : public engine::Component {
 public:
  std::string moneyHited;                      // hit particles (template; the collect effect is balanceEffect)
  engine::Ref<engine::SpriteRenderer> Sprite;  // the note's picture
  std::string moneyHitAudio;                   // collect sound
  float value = 0;                             // cash added to the collected money
  engine::Ref<engine::Rigidbody2D> rb;         // the first rigid body among its own parts
  std::string balanceEffect;                   // effect template created where it is collected
  bool isHited = false;

  // Physics: a collider tagged "Knife" entered the note's trigger.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

// Money: a cash note on a target's rim; collecting it adds `value` to the balance box's money (RimPickup).
//
// Created by Circle::SpawnMoney (which sets `value`) from the "MoneyItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D and a trigger CircleCollider2D, tagged "Money".
// Content: {"type":"Money", "Sprite":{"path":"./"}, "moneyHitAudio":{"clip":...},
//           "balanceEffect":{"template":...}, "moneyHited":{"template":...}}
// Main thread only.
#pragma once
#include <string>

#include "gameplay/RimPickup.h"

class Money : public RimPickup {
 public:
  Money() : RimPickup(ItemType::Money) {}

  std::string moneyHited;     // hit particles (template; the collect effect is balanceEffect)
  std::string moneyHitAudio;  // collect sound
  float value = 0;            // cash added to the collected money

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;

 protected:
  const std::string& HitAudio() const override { return moneyHitAudio; }
  void AddToBox() override;
};

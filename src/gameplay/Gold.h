// Gold: a coin on a target's rim; collecting it adds `value` to the balance box's gold (RimPickup).
//
// Created by Circle::SpawnGold (which sets `value`) from the "GoldItem" template: a SpriteRenderer, a
// kinematic Rigidbody2D and a trigger CircleCollider2D, tagged "Gold".
// Content: {"type":"Gold", "Sprite":{"path":"./"}, "goldHitAudio":{"clip":...},
//           "balanceEffect":{"template":...}, "goldHited":{"template":...}}
// Main thread only.
#pragma once
#include <string>

#include "gameplay/RimPickup.h"

class Gold : public RimPickup {
 public:
  Gold() : RimPickup(ItemType::Gold) {}

  std::string goldHited;     // hit particles (template; the collect effect is balanceEffect)
  std::string goldHitAudio;  // collect sound
  int value = 0;             // coins added to the collected gold

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;

 protected:
  const std::string& HitAudio() const override { return goldHitAudio; }
  void AddToBox() override;
};

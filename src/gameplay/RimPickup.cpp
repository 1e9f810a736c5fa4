#include "gameplay/RimPickup.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "gameplay/BalanceBox.h"
#include "ui/SoundManager.h"

void RimPickup::ConfigureShared(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "Sprite", Sprite);
  ctx.ReadTemplate(j, "balanceEffect", balanceEffect);
}

void RimPickup::Awake() {
  rb = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  if (!Sprite) Sprite = gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
}

void RimPickup::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Knife") || isHited) return;
  isHited = true;
  const std::string& audio = HitAudio();
  if (SoundManager* s = SoundManager::instance.Get(); s && !audio.empty()) s->PlaySingle(audio, 1);
  const engine::Vec2 pos = transform()->position();
  if (!balanceEffect.empty())
    if (engine::GameObject* fx = engine::Instantiate(balanceEffect, nullptr)) fx->transform()->SetPosition(pos);
  if (BalanceBox* box = BalanceBox::instance.Get()) box->FlyReward(pos, kind_);
  AddToBox();
  // Off the target: it no longer turns or bursts with it.
  transform()->SetParent(nullptr, true);
  if (auto* c = GetComponent<engine::CircleCollider2D>()) c->SetEnabled(false);
  if (engine::SpriteRenderer* r = Sprite.Get()) r->SetEnabled(false);
  engine::Destroy(gameObject(), 3);
}

/*
 * Pays out a coin when a knife touches its trigger. Awake prepares the body and finds a sprite if
 * the content bound none; the first touch plays the feedback, adds the coin's value to the
 * collected gold and takes the coin out of play.
 */
#include "gameplay/Gold.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "gameplay/BalanceBox.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(Gold, "Gold");

void Gold::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadTemplate(j, "goldHited", goldHited);
  ctx.BindComponent(j, "Sprite", Sprite);
  ctx.ReadClip(j, "goldHitAudio", goldHitAudio);
  ctx.ReadTemplate(j, "balanceEffect", balanceEffect);
  ctx.Read(j, "value", value);
}

void Gold::Awake() {
  rb = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  // Kinematic, so gravity and contacts do not push the coin off its place.
  if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  if (!Sprite) Sprite = gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
}

void Gold::OnTriggerEnter2D(engine::Collider2D* other) {
  // The object lives on for a while after the hit, so the flag keeps a second touch from paying
  // again.
  if (!other || !other->gameObject()->CompareTag("Knife") || isHited) return;
  isHited = true;
  if (SoundManager* s = SoundManager::instance.Get(); s && !goldHitAudio.empty()) s->PlaySingle(goldHitAudio, 1);
  const engine::Vec2 pos = transform()->position();
  if (!balanceEffect.empty())
    if (engine::GameObject* fx = engine::Instantiate(balanceEffect, nullptr)) fx->transform()->SetPosition(pos);
  if (BalanceBox* box = BalanceBox::instance.Get()) box->FlyReward(pos, ItemType::Gold);
  // Booked apart from the reward flight, so the gold counts even when no BalanceBox exists to show
  // it.
  BalanceBox::inboxGolds(BalanceBox::inboxGolds() + value);
  // Off the target: it no longer turns or bursts with it.
  transform()->SetParent(nullptr, true);
  if (auto* c = GetComponent<engine::CircleCollider2D>()) c->SetEnabled(false);
  if (engine::SpriteRenderer* r = Sprite.Get()) r->SetEnabled(false);
  engine::Destroy(gameObject(), 3);
}

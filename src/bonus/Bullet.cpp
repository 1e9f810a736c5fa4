/*
 * Moves cannon bullets and effect objects a little each frame, and fills reward labels. A bullet
 * is idle until Shoot stores a callback and marks it flying; Update then raises it until the chest
 * or the top of the screen ends the flight through Reclaim, which calls back so the owner can pool
 * it. Ef_AutoMove and RewardText share no state with the bullet.
 */
#include "bonus/Bullet.h"

#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Screen.h"
#include "engine/scene/UIText.h"

VOSTREL_COMPONENT(Bullet, "Bullet");
VOSTREL_COMPONENT(Ef_AutoMove, "Ef_AutoMove");
VOSTREL_COMPONENT(RewardText, "RewardText");

void Bullet::Configure(const nlohmann::json& j, engine::ContentContext& ctx) { ctx.Read(j, "speed", speed); }

void Bullet::Awake() {
  rb = GetComponent<engine::Rigidbody2D>();
  if (engine::Rigidbody2D* b = rb.Get()) b->SetBodyType(engine::RigidbodyType2D::Kinematic);
}

void Bullet::Shoot(std::function<void(engine::Transform*)> cb) {
  callback = std::move(cb);
  isHited = false;
  flying_ = true;
}

void Bullet::Reclaim() {
  if (!flying_) return;
  // Cleared before the callback runs, so a second Reclaim for the same shot, from the chest or
  // from Update, returns at the test above and cannot pool the bullet twice.
  flying_ = false;
  if (callback) callback(transform());
}

void Bullet::Update() {
  if (!flying_) return;
  // Straight up in its parent's frame; the kinematic body follows the transform, so the chest's
  // trigger sees it.
  engine::Transform* t = transform();
  if (t->IsRect()) {
    auto* r = static_cast<engine::RectTransform*>(t);
    r->anchoredPosition.y += speed * kUnit * engine::Time::deltaTime();
  } else {
    t->localPosition.y += speed * kUnit * engine::Time::deltaTime();
  }
  // Past the top of the screen: back to the pool.
  if (t->position().y > engine::Screen::kReferenceHeight / 2 + 60) Reclaim();
}

void Ef_AutoMove::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "speed", speed);
  ctx.Read(j, "dir", dir);
}

void Ef_AutoMove::Update() {
  engine::Transform* t = transform();
  // Along the object's own axes: the direction turned by its rotation.
  const float a = t->localRotation * 3.14159265f / 180.0f;
  // Standard 2D rotation of dir: with dir (1, 0) and a rotation of 90 degrees, d is (0, 1) and the
  // object moves along its parent's y axis.
  const engine::Vec2 d{dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a)};
  const float k = speed * engine::Time::deltaTime();
  if (t->IsRect()) {
    static_cast<engine::RectTransform*>(t)->anchoredPosition += d * k;
  } else {
    t->localPosition += d * k;
  }
}

void RewardText::Configure(const nlohmann::json& j, engine::ContentContext& ctx) { ctx.BindComponent(j, "label", label); }

void RewardText::Awake() {
  if (!label) label = GetComponent<engine::UIText>();
}

void RewardText::SetTextValue(const std::string& vl) {
  if (engine::UIText* t = label.Get()) t->text = "+" + vl;
}

void RewardText::DestoryMe() {
  if (engine::UIText* t = label.Get()) engine::Destroy(t->gameObject());
}

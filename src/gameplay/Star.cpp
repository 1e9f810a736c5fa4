/*
 * Turns a knife's contact with a star into a single hit: it records the star for the current
 * stage, plays sound and effect, moves the star under the special-level door and hands it to the
 * play manager.
 */
#include "gameplay/Star.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "gameplay/GamePlayManager.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(Star, "Star");

void Star::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadClip(j, "starHitClip", starHitClip);
  ctx.ReadTemplate(j, "effectPrefab", effectPrefab);
}

void Star::Awake() {
  rb = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  // A kinematic body is not moved by forces or gravity, so the star stays where its parent carries
  // it.
  if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Kinematic);
}

void Star::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Knife") || isHited) return;
  // Set before anything else, so another knife touching the same star cannot count it again.
  isHited = true;
  PlayerInfo::SetHitStarTagByIndex(GameManager::Stage());
  if (SoundManager* s = SoundManager::instance.Get(); s && !starHitClip.empty()) s->PlaySingle(starHitClip, 1);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  // Done before OnHitStar, so the manager receives the star already parented to the door.
  if (gm)
    if (engine::GameObject* door = gm->spLevelDoor.Get()) transform()->SetParent(door->transform(), true);
  if (!effectPrefab.empty())
    if (engine::GameObject* fx = engine::Instantiate(effectPrefab, nullptr)) fx->transform()->SetPosition(transform()->position());
  if (gm) gm->OnHitStar(gameObject());
}

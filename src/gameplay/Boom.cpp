/*
 * Reacts to the first knife that enters the bomb's trigger, and to no later one. The hit resets
 * the target's combo, plays the blast, spends the knife and starts the bomb's own removal. Only
 * then is the rim cleared and the play controller told. Knife and bomb both outlive the call by
 * about 2 s, so the later steps still work on live objects.
 */
#include "gameplay/Boom.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"
#include "native/TrackerManager.h"
#include "state/GameManager.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(Boom, "Boom");

void Boom::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.ReadTemplate(j, "boomHited", boomHited);
  ctx.BindComponent(j, "Sprite", Sprite);
  ctx.ReadClip(j, "boomHitAudio", boomHitAudio);
  ctx.Read(j, "boomRegion", boomRegion);
  ctx.ReadTemplate(j, "boomEffect", boomEffect);
}

void Boom::Awake() {
  rb = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  // Kinematic keeps gravity from pulling the bomb off the rim; Circle::RelaseAllKnife makes the
  // body dynamic when the target bursts.
  if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  if (!Sprite) Sprite = gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
}

void Boom::OnTriggerEnter2D(engine::Collider2D* other) {
  // The bomb object stays for 2 s after a hit and only its first box collider is switched off, so
  // isHited is what stops a second knife from setting it off again.
  if (!other || !other->gameObject()->CompareTag("Knife") || isHited) return;
  GamePlayManager* gm = GamePlayManager::instance.Get();
  Circle* circle = gm ? gm->currentCircle.Get() : nullptr;
  Knife* knife = other->gameObject()->GetComponentInParent<Knife>();

  // 1. The hit.
  if (circle) {
    circle->lastHitTime = 0;
    circle->comboTimes = 0;
  }
  isHited = true;
  // Circle::OnKnifeHit reads this flag: a knife that still reaches the wood is not reported to the
  // play controller as a normal hit.
  if (knife) knife->isBoomed = true;

  // 2. The blast.
  if (SoundManager* s = SoundManager::instance.Get(); s && !boomHitAudio.empty()) s->PlaySingle(boomHitAudio, 0.3f);
  std::vector<engine::BoxCollider2D*> boxes;
  gameObject()->GetComponentsInChildren(boxes, true);
  if (!boxes.empty()) boxes.front()->SetEnabled(false);
  if (engine::SpriteRenderer* r = Sprite.Get()) r->SetEnabled(false);
  // Created without a parent, so the effect neither turns with the target nor goes when the bomb
  // is destroyed.
  if (!boomEffect.empty())
    if (engine::GameObject* fx = engine::Instantiate(boomEffect, nullptr)) fx->transform()->SetPosition(transform()->position());

  // 3. The knife is spent.
  if (knife) SpendKnife(knife);

  // 4. The bomb goes.
  engine::Ref<engine::GameObject> self(gameObject());
  // The picture is already disabled, so this fade is not seen; it serves as the 2 s delay before
  // the bomb goes, matching the branch without a picture.
  if (engine::SpriteRenderer* r = Sprite.Get()) {
    engine::DOFade(r, 0, 2).OnComplete([self] {
      if (engine::GameObject* go = self.Get()) engine::Destroy(go);
    });
  } else {
    engine::Destroy(gameObject(), 2);
  }

  // 5. The rim around it is cleared.
  TrackerManager::LoseLifed();
  if (circle) circle->TriggerBoom(spAngle, kBlastArc);

  // 6. The play controller takes the life and decides: the continue offer, or the knife's fate.
  GamePlayManager::OnBoomHit(knife);
}

void Boom::SpendKnife(Knife* k) {
  if (engine::SpriteRenderer* r = k->sprite()) r->SetEnabled(false);
  k->SetCollidersEnabled(false);
  // The delay keeps the knife valid for GamePlayManager::OnBoomHit, which receives the same
  // pointer after this returns.
  engine::Destroy(k->gameObject(), 2);
}

#include "gameplay/Knife.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/random/Random.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/WorldUnits.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(Knife, "Knife");

namespace {
// An empty clip or an absent sound manager just means silence, so callers need no checks.
void PlaySfx(const std::string& clip, float volume) {
  if (clip.empty()) return;
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(clip, volume);
}
}  // namespace

void Knife::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "speed", speed);
  ctx.ReadClip(j, "knifeHitsfx", knifeHitsfx);
  ctx.ReadClip(j, "ThrowKnifeSfx", ThrowKnifeSfx);
}

void Knife::Awake() {
  // Kinematic from the first moment: a knife may be thrown before its first Start would run.
  rb = gameObject()->GetComponentInChildren<engine::Rigidbody2D>(true);
  if (engine::Rigidbody2D* body = rb.Get()) body->SetBodyType(engine::RigidbodyType2D::Kinematic);
  // A knife whose isFire is set only after this point has its colliders off, and needs
  // SetCollidersEnabled(true) before it can be struck.
  if (!isFire) SetCollidersEnabled(false);
}

engine::BoxCollider2D* Knife::boxCollider(int i) const {
  std::vector<engine::BoxCollider2D*> boxes;
  gameObject()->GetComponentsInChildren(boxes, true);
  // Null past the last box lets a template have fewer than two colliders.
  return i < static_cast<int>(boxes.size()) ? boxes[i] : nullptr;
}

void Knife::SetCollidersEnabled(bool on) {
  for (int i = 0; i < 2; ++i)
    if (engine::BoxCollider2D* b = boxCollider(i)) b->SetEnabled(on);
}

engine::SpriteRenderer* Knife::sprite() const {
  return gameObject()->GetComponentInChildren<engine::SpriteRenderer>(true);
}

void Knife::ThrowKnife() {
  if (isFire || GameManager::isGameOver) return;
  GCache::NewUserPower();
  isFire = true;
  // A knife thrown while it still slides in leaves from where it is drawn: the slide would otherwise
  // keep writing the transform, and the body would be put back under it at every step until it ended.
  engine::Tweens::Kill(transform());
  PlaySfx(ThrowKnifeSfx, 1);
  SetCollidersEnabled(true);
  if (engine::Rigidbody2D* body = rb.Get()) {
    body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    body->AddImpulse({0, speed * kWorldUnit});
  }
}

void Knife::OnCollisionEnter2D(const engine::Collision2D& c) {
  engine::GameObject* other = c.gameObject();
  if (!other) return;
  if (other->CompareTag("Knife")) {
    Knife* k = other->GetComponent<Knife>();
    if (k && !isHitted && k->isFire && isFire) {
      if (GameManager::isGameOver) FallAway();
      else HitKnife(k);
    }
    return;
  }
  if (!other->CompareTag("Wood") || isHitted) return;
  if (GameManager::isGameOver) {
    FallAway();
    return;
  }
  if (Circle* circle = other->GetComponent<Circle>()) circle->OnKnifeHit(this);
}

void Knife::FallAway() {
  isHitted = true;
  DestroyMe();
  LeaveLaunchPoint();
}

void Knife::HitKnife(Knife* other) {
  // 1. Both are resolved; this one no longer touches anything.
  isHitted = true;
  other->isHitted = true;
  SetCollidersEnabled(false);

  // 2. The clang.
  PlaySfx(knifeHitsfx, 1);
  if (SoundManager* s = SoundManager::instance.Get()) s->playVibrate();

  // 3. It spins away downwards.
  if (engine::Rigidbody2D* body = rb.Get()) {
    body->SetFreezeRotation(false);
    body->SetVelocity({0, 0});
    engine::RandomSource& rnd = engine::Random::Engine();
    body->SetAngularVelocity(rnd.RangeF(20, 50) * 25);
    body->AddImpulse(engine::Vec2{rnd.RangeF(-5, 5), -10} * kWorldUnit);
  }

  // 4. It fades out.
  DestroyMe();

  // 5. Off the launch point, so the supply may load the next knife.
  LeaveLaunchPoint();

  // 6. The play controller takes the life and decides: the attempt fails, or the knife goes back.
  GamePlayManager::OnKnifeHitKnife();
}

void Knife::LeaveLaunchPoint() {
  if (GamePlayManager* gm = GamePlayManager::instance.Get())
    if (engine::GameObject* rubbish = gm->rubbishCenter.Get()) {
      const engine::Vec2 ws = transform()->lossyScale();
      transform()->SetParent(rubbish->transform(), true);
      const engine::Vec2 ps = rubbish->transform()->lossyScale();
      if (ps.x != 0 && ps.y != 0) transform()->localScale = {ws.x / ps.x, ws.y / ps.y};
    }
}

void Knife::DestroyMe() {
  engine::Ref<engine::GameObject> self(gameObject());
  engine::SpriteRenderer* r = sprite();
  if (!r) {
    // With no picture to fade, the knife still goes after the same 2 s.
    engine::Destroy(gameObject(), 2);
    return;
  }
  engine::DOFade(r, 0, 2).OnComplete([self] {
    if (engine::GameObject* go = self.Get()) engine::Destroy(go);
  });
}

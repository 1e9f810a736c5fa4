/*
 * Turns a bullet's contact with the chest into one hit. Physics enters through OnTriggerEnter2D,
 * which hands the other object to HitBy; HitBy filters it, sends the bullet back through its
 * callback, then triggers the effect, the controller's AddReward, the flash and the sound. The
 * particle and chest it uses are set by the controller when a level starts.
 */
#include "bonus/SpLevelBox.h"

#include "bonus/Bullet.h"
#include "bonus/SpLevelController.h"
#include "engine/core/Content.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/Animator.h"
#include "ui/SoundManager.h"

VOSTREL_COMPONENT(SpLevelBox, "SpLevelBox");

namespace {

engine::Animator* AnimOf(engine::GameObject* go) { return go ? go->GetComponent<engine::Animator>() : nullptr; }

}  // namespace

void SpLevelBox::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "goldBox", goldBox);
  ctx.BindObject(j, "moneyBox", moneyBox);
  ctx.BindObject(j, "boxLight", boxLight);
  ctx.BindComponent(j, "spLevelController", spLevelController);
  ctx.ReadTemplate(j, "goldParticle", goldParticle);
  ctx.ReadTemplate(j, "moneyParticle", moneyParticle);
  ctx.ReadClip(j, "hitboxCilp", hitboxCilp);
}

void SpLevelBox::Awake() {
  engine::Ref<SpLevelBox> self(this);
  // The flash hides when its "Sprite" ends; the chest goes back to "idle" after "hit".
  if (engine::Animator* a = AnimOf(boxLight.Get()))
    a->onComplete.AddListener([self](const std::string& s) {
      if (self && s == "Sprite" && self->boxLight) self->boxLight->SetActive(false);
    });
  for (engine::GameObject* box : {goldBox.Get(), moneyBox.Get()})
    if (engine::Animator* a = AnimOf(box)) {
      engine::Ref<engine::Animator> anim(a);
      a->onComplete.AddListener([anim](const std::string& s) {
        if (anim && s == "hit") anim->Play("idle");
      });
    }
}

void SpLevelBox::OnTriggerEnter2D(engine::Collider2D* other) {
  if (other) HitBy(other->gameObject());
}

void SpLevelBox::HitBy(engine::GameObject* go) {
  if (!go || !go->CompareTag("Bullet")) return;
  Bullet* b = go->GetComponent<Bullet>();
  // A bullet lying in the pool is not flying and one already counted has isHited set, so neither
  // can take a hit point; Shoot resets both for the next flight.
  if (!b || b->isHited || !b->flying()) return;
  b->isHited = true;
  b->Reclaim();
  if (!currentParticle.empty()) {
    // Attached to the chest's parent so that the effect does not inherit the chest object's own
    // movement or scale; without a parent the chest itself holds it.
    engine::Transform* parent = transform()->parent();
    // At the chest's underside, where the bullets come in.
    if (engine::GameObject* fx = engine::Instantiate(currentParticle, parent ? parent : transform()))
      fx->transform()->SetPosition(transform()->position() + engine::Vec2{0, -70});
  }
  if (SpLevelController* c = spLevelController.Get()) c->AddReward();
  if (engine::GameObject* light = boxLight.Get()) {
    light->SetActive(true);
    if (engine::Animator* a = AnimOf(light)) a->Play("Sprite");
  }
  if (SoundManager* s = SoundManager::instance.Get()) s->PlaySingle(hitboxCilp, 1);
  if (engine::Animator* a = AnimOf(currentBox.Get())) a->Play("hit");
}

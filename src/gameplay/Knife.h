// Knife: a throwing knife — loaded at the launch point, thrown straight up, stuck in a target or
// bounced off a knife already stuck.
//
// The play controller instantiates the "Knife" template at the launch point (GenerateKnife) and calls
// ThrowKnife on a tap; targets create their stuck-before-play knives from the same template. The knife
// resolves its own flight in OnCollisionEnter2D: on the wood it asks the touched target to keep it
// (Circle::OnKnifeHit), on a flying-into-stuck knife it spins away and costs a life; a knife still flying
// when the attempt failed falls away (FallAway).
// Its first two BoxCollider2Ds (blade and handle) are off while it waits and on once thrown.
//
// Content: {"type":"Knife", "speed":25, "knifeHitsfx":{"clip":...}, "ThrowKnifeSfx":{"clip":...}}
// `speed` is in scene units (the throw's impulse is (0, speed * kWorldUnit)). Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody2D;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace engine

class Knife : public engine::Component {
 public:
  // ---- configuration ----
  float speed = 1;            // upward impulse of a throw, scene units
  std::string knifeHitsfx;    // knife-on-knife sound
  std::string ThrowKnifeSfx;  // throw sound

  // ---- run-time state ----
  bool isFire = false;    // thrown (stuck-before-play knives are created with it set)
  bool isHitted = false;  // resolved: stuck in the target or bounced off
  bool isBoomed = false;  // passed through a bomb
  engine::Ref<engine::Rigidbody2D> rb;  // the first rigid body among the knife's own parts

  // The play controller on a tap: throws the knife unless it was thrown already or the attempt failed.
  void ThrowKnife();
  // Knife-on-knife, the burst: fades the knife's alpha to 0 over 2 s, then destroys it.
  void DestroyMe();
  // A knife still flying when the attempt failed (a stuck knife set off a bomb while it flew): whatever it
  // meets does not keep it; it falls on, fading, off the launch point, so that a continue can load the
  // next knife. The continue also calls it for a thrown knife it finds still on the launch point.
  void FallAway();
  // Turns both box colliders on or off (throw, stuck-before-play set-up, knife-on-knife, burst, bomb).
  void SetCollidersEnabled(bool on);
  // The knife's picture (hidden by a bomb, faded by DestroyMe); null when the template has none.
  engine::SpriteRenderer* sprite() const;

  // ---- engine ----
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnCollisionEnter2D(const engine::Collision2D& c) override;

 private:
  // Knife-on-knife: this flying knife struck `other`, a knife already stuck.
  void HitKnife(Knife* other);
  // Moves the knife off the launch point to the rubbish, keeping its world pose and scale.
  void LeaveLaunchPoint();
  engine::BoxCollider2D* boxCollider(int i) const;
};

// SpLevelBox: the special level's chest. A bullet entering its trigger collider takes one hit point:
// the bullet goes back to the pool, a hit effect plays, the controller banks the per-hit reward, the
// flash and the chest's "hit" animation play. The chest in use (gold or cash) is chosen by the
// controller at each start (`currentBox`).
// Content: {"type":"SpLevelBox", "goldBox","moneyBox","boxLight": animated objects (paths),
//   "goldParticle","moneyParticle": effect templates, "hitboxCilp": clip, "spLevelController": path}.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "state/ItemType.h"

class SpLevelController;

class SpLevelBox : public engine::Component {
 public:
  ItemType type = ItemType::Gold;  // not read
  engine::Ref<engine::GameObject> goldBox, moneyBox;  // animated chests: "hit", "idle"
  engine::Ref<engine::GameObject> currentBox;
  engine::Ref<engine::GameObject> boxLight;           // flash: "Sprite"
  engine::Ref<SpLevelController> spLevelController;
  std::string goldParticle, moneyParticle;            // hit effect templates
  std::string currentParticle;
  std::string hitboxCilp;

  // A bullet reaching the chest (also the trigger's path): ignored unless it is an unspent "Bullet".
  void HitBy(engine::GameObject* bullet);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

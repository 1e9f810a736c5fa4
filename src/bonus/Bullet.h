// Bullet: one cannon shot of the special level, and Ef_AutoMove, a mover used by effect templates.
//
// The special level keeps a pool of ten bullets under its bullet parent. A shot calls Shoot(callback):
// the bullet flies straight up at `speed` (in steps of the pool's 70-unit scale, so 30 is 2100 canvas
// units a second) until the chest takes it or it leaves the screen; either way Reclaim() hands it back
// to the pool through the callback. Bullets are tagged "Bullet" and carry a kinematic body and a
// trigger collider in the template. Main thread only.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Rigidbody2D;
class Transform;
class UIText;
}  // namespace engine

class Bullet : public engine::Component {
 public:
  static constexpr float kUnit = 70.0f;  // canvas units per bullet speed unit (the pool's scale)
  bool isHited = false;
  float speed = 30;
  engine::Ref<engine::Rigidbody2D> rb;
  std::function<void(engine::Transform*)> callback;

  // The special level's Shot: stores the callback, clears isHited and sets the bullet flying up.
  void Shoot(std::function<void(engine::Transform*)> cb);
  // The chest on a hit, or the bullet itself off screen: runs the callback with this transform (once
  // per shot).
  void Reclaim();
  bool flying() const { return flying_; }

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;

 private:
  bool flying_ = false;
};

// Moves its object by dir x speed x frame time along the object's own axes, every frame.
class Ef_AutoMove : public engine::Component {
 public:
  float speed = 1;
  engine::Vec2 dir{1, 0};
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Update() override;
};

// RewardText: the small "+amount" label of reward pop-ups.
// Content: {"type":"RewardText", "label":{"path":"./Label"}} (default: the Text on its own object).
class RewardText : public engine::Component {
 public:
  engine::Ref<engine::UIText> label;
  // Sets the label to "+" + vl.
  void SetTextValue(const std::string& vl);
  // Destroys the label's object.
  void DestoryMe();
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

// FloatBoxController: the gift box that drifts across a screen every half minute (home screen, game scene).
//
// A component of the screen that hosts the box. While it is active: wait 30 s, then the box drifts along
// one of two routes (chosen at random) for 15 s and hides again; the cycle repeats while fewer than 30
// boxes were paid today. Tapping the box hides it and opens "FloatBoxLayer" with a rolled content (gold
// or money, CreateOneReward); the hidden box still finishes its drift and the cycle goes on.
// Route markers are the component's own children "1-1"/"1-2" and "2-1"/"2-2" (start and end).
// Main thread only.
//
// Content: {"type":"FloatBoxController", "floatBox":{"path":"./Box"}} (the box: a Button).
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
}

struct FloatBoxContent {
  bool isMoney = false;
  float amount = 0;
};

class FloatBoxController : public engine::Component {
 public:
  engine::Ref<engine::Button> floatBox;

  // The box's tap: hides it, rolls the content, opens the offer ("floatbox_click").
  void OnClickBox();
  // The content of a tapped box, from the money balance and the gold streak (which it updates).
  static FloatBoxContent CreateOneReward();
  // The box is on screen now (the built-in player).
  bool BoxShown() const;

  static constexpr float kWait = 30.0f;
  static constexpr float kDrift = 15.0f;
  static constexpr int kStreakForMoney = 5;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Cycle();
  engine::TweenRef drift_;
};

// KnifeCounter: the row of knife icons showing how much of the current target's supply is left.
//
// One per game scene (a later duplicate destroys itself when created). The target calls setUpCounter
// when it starts; the play controller calls setHitedKnife with totalSpawnKnife before each throw, after
// a lost knife and after a continue, so the used knives are the dimmed leading icons.
//
// Content: {"type":"KnifeCounter", "knifeIcon":{"template":"KnifeIcon"}, "activeColor":"#FFFFFF",
//           "deactiveColor":"#FFFFFF40"}
// The icons are tinted through their Image (UI) or SpriteRenderer (world). Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

class KnifeCounter : public engine::Component {
 public:
  // The first counter created; reads null once it is gone.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<KnifeCounter> intance;

  std::string knifeIcon;                                  // icon template
  engine::Color activeColor = engine::Color::White();     // a knife still to throw
  engine::Color deactiveColor{1, 1, 1, 0.25f};            // a knife used
  std::vector<engine::Ref<engine::GameObject>> iconList;  // the icons created, in order

  // Circle set-up: replaces the icons with `totalKnife` fresh ones, all active.
  void setUpCounter(int totalKnife);
  // The play controller: icon i dimmed when i < val, active otherwise.
  void setHitedKnife(int val);
  // Tests and tools: the tint of icon i (white when it has no tintable part).
  engine::Color IconColor(int i) const;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void Tint(engine::GameObject* icon, const engine::Color& c);
};

// GameOverLayer: the level reward dialog shown after a boss is defeated.
//
// Created by GamePlayManager::OnBossFightEnd under guideParent and filled with InitReward. It shows the
// gold and money collected in the level; a rewarded video (GameRewardDouble) doubles both once; closing
// it hands the multiplier to GamePlayManager::OnGameOver, which banks the rewards and opens the wheel.
// Level 1 never pays nothing: with no gold collected it puts 100 into the balance box.
//
// Content (component "GameOverLayer" on the dialog's root): {"type":"GameOverLayer",
//   "goldText":{"path":..}, "moneyText":{"path":..}, "goldPanel":{"path":..}, "moneyPanel":{"path":..}}
// The buttons are found by path: "Bg/double/btn_double" (watch to double), "Bg/double/btn_normal"
// (collect) and "Bg/btn_next" (collect, shown once doubling is no longer offered). Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Callbacks.h"

class IntNumAttr;
class FloatNumAttr;

namespace engine {
class Button;
}

class GameOverLayer : public engine::Component {
 public:
  engine::Callbacks<> clickCoolAction;  // offered for observers; the dialog never raises it
  engine::Ref<IntNumAttr> goldText;
  engine::Ref<FloatNumAttr> moneyText;
  engine::Ref<engine::GameObject> goldPanel;
  engine::Ref<engine::GameObject> moneyPanel;
  engine::Ref<engine::Button> btn_double;  // "Bg/double/btn_double"
  engine::Ref<engine::Button> btn_next;    // "Bg/btn_next"
  int mul = 1;                             // handed to OnGameOver on close (1, or 2 once doubled)
  float money = 0;
  int gold = 0;

  // OnBossFightEnd: fills the dialog with the level just finished and its collected rewards.
  void InitReward(int level, int gold, float money);
  // The double button: asks for the GameRewardDouble video.
  void OnClickDouble();
  // The double video was watched: both figures count up to twice, mul = 2.
  void OnVideoClose();
  // The collect buttons: OnGameOver(mul) on the play controller, then the dialog closes.
  void OnClickCool();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

// The records a target is configured with: its rotation programmes (HardLevel of RotationVariation
// steps), its layouts of knives stuck before play (LevelVariation), the rewards drawn for its rim
// (RewardItem) and the weighted reward-count tables of the play controller (CircleConfig).
// Each record reads itself from content with Configure; lists are read with ReadRandomTable
// (gameplay/RandomObject.h), which sizes the list before reading so entries never move.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/tween/Ease.h"
#include "gameplay/RandomObject.h"

// One step of a rotation programme: turn `z` degrees (positive counter-clockwise, 0 holds still) over
// `time` seconds, the step's progress shaped by `curve` (normalised time -> normalised progress).
struct RotationVariation {
  float time = 1;
  float z = 0;
  engine::AnimationCurve curve;  // empty: linear
  // Circle::Configure: reads "time", "z" and "curve" ({"keys":[[t,v,in,out],...]} or [[t,v],...]).
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// One rotation programme: its steps in order (a target cycles through them).
struct HardLevel {
  std::vector<RotationVariation> rotationConfig;
  // Circle::Configure: reads "rotationConfig", a list of steps.
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// One layout of knives stuck in a target before play: their rim angles (whole degrees clockwise from
// the target's +x axis; 90 is the bottom of an unrotated target).
struct LevelVariation {
  std::vector<int> KnifeAngles;
  // Circle::Configure: reads "KnifeAngles".
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// One reward to place on a rim. Drawn rewards (RandomController::GenerateReward) code money as 1 and
// gold as 2; tutorial rewards carry ItemType values (Gold 1, Money 2).
struct RewardItem {
  float value = 0;
  int type = 2;
  int spAngle = 10;  // rim angle of its centre
};

// The type codes of drawn rewards.
inline constexpr int kRewardMoney = 1;
inline constexpr int kRewardGold = 2;

// One weighted table of reward counts ("how many pickups does this target carry").
struct CircleConfig {
  std::string name;
  std::vector<RandomReward> rewardConfig;
  // GamePlayManager::Configure (through ReadRandomTable): reads "name" and "rewardConfig".
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

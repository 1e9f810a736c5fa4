// RandomController: draws the kinds and values of the rewards a target carries on its rim.
//
// One per game scene (the first one created is `instance`). Circle::SpawnReward asks it for the
// rewards once it knows how many to place; the cash brake lives here: the richer the player, the fewer
// money pickups. Main thread only.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "gameplay/CircleConfigs.h"

class RandomController : public engine::Component {
 public:
  // The first controller created; reads null once it is gone.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<RandomController> instance;

  // Circle::SpawnReward: exactly `count` rewards in order, each money (type 1, value G_Configs::Money)
  // or gold (type 2, value 100..150), by the stored money balance's band.
  std::vector<RewardItem> GenerateReward(int count);
  // The kinds rule on its own (tests): is item `i` (1-based) money for balance `m`?
  static bool IsMoneyItem(float m, int i);

  void Awake() override;
};

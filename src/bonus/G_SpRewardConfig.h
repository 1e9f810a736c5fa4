// G_SpRewardConfig: the special level's reward tables, on the same object as SpLevelController.
//
// Per-hit amounts of a gold and of a cash chest (drawn by the controller with GetRandomList), the break
// amounts of a gold chest, and the break amounts of a cash chest in four cash bands. The tables are a
// content file (content/tables/SpLevelRewards.json) named by {"table":...}.
// Content: {"type":"G_SpRewardConfig", "table":"tables/SpLevelRewards.json"} or the four lists inline:
//   goldConfigList, moneyConfigList, goldBoxBreakReward: [{"Weight":..,"type":1|2,"amount":..}]
//   moneyBoxBreakReward: [{"name":"0-20","list":[...]}, ... four bands]
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "bonus/BonusTables.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class G_SpRewardConfig : public engine::Component {
 public:
  // The first one created (the game scene's special level).
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<G_SpRewardConfig> instance;

  std::vector<SpLevelRewardItem> goldConfigList;        // per-hit gold of a gold chest
  std::vector<SpLevelRewardItem> moneyConfigList;       // per-hit cash of a cash chest
  std::vector<SpLevelRewardItem> goldBoxBreakReward;    // break amounts of a gold chest
  std::vector<SplevelRewardList> moneyBoxBreakReward;   // break amounts of a cash chest, four cash bands

  // The special level when its chest breaks: the break amount of a chest of `type`. The guided first
  // cash run pays 3; a gold chest draws its table (3000 when empty); a cash chest draws the table of
  // the player's cash band (0..20, 20..50, 50..80, 80..90; 90 or more, or no entry: 0).
  float GetBreakRewardByType(ItemType type, bool isGuide) const;
  // The cash band table index for cash `m` (-1: none).
  static int MoneyBandOf(float m);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

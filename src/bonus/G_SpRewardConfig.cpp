/*
 * Loads the chest reward tables and draws the amount paid when a chest breaks; for a cash chest
 * the player's current cash picks a band, and the band picks the table to draw from.
 */
#include "bonus/G_SpRewardConfig.h"

#include "foundation/GameTools.h"
#include "state/GameManager.h"

VOSTREL_COMPONENT(G_SpRewardConfig, "G_SpRewardConfig");

void G_SpRewardConfig::Configure(const nlohmann::json& jIn, engine::ContentContext& ctx) {
  const nlohmann::json j = bonus::WithTable(jIn, ctx);
  ReadRandomTable(j, "goldConfigList", ctx, goldConfigList);
  ReadRandomTable(j, "moneyConfigList", ctx, moneyConfigList);
  ReadRandomTable(j, "goldBoxBreakReward", ctx, goldBoxBreakReward);
  bonus::ReadBandLists(j, "moneyBoxBreakReward", ctx, moneyBoxBreakReward);
}

void G_SpRewardConfig::Awake() {
  if (!instance) instance = this;
}

int G_SpRewardConfig::MoneyBandOf(float m) {
  if (m >= 0 && m < 20) return 0;
  if (m >= 20 && m < 50) return 1;
  if (m >= 50 && m < 80) return 2;
  if (m >= 80 && m < 90) return 3;
  return -1;
}

float G_SpRewardConfig::GetBreakRewardByType(ItemType type, bool isGuide) const {
  if (type == ItemType::Money && isGuide) return 3;
  if (type == ItemType::Gold) {
    const auto pick = GameTools::GetRandomList(goldBoxBreakReward, 1);
    return pick.empty() ? 3000.0f : pick.front().amount;
  }
  const int band = MoneyBandOf(GameManager::Money());
  // Covers both cash without a band and a table file listing fewer than four bands. With 49.5 cash
  // the band is 1; with 50 it is 2, because a band's upper bound is excluded.
  if (band < 0 || band >= static_cast<int>(moneyBoxBreakReward.size())) return 0;
  const auto pick = GameTools::GetRandomList(moneyBoxBreakReward[static_cast<size_t>(band)].list, 1);
  return pick.empty() ? 0.0f : pick.front().amount;
}

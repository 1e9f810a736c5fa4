// What holds a player back from the next tier (the economy report's blocking condition, counted per
// player-day), and the tier tables' settings form (the report's what-if tables).
#include <gtest/gtest.h>

#include "cashout/CashoutTestKit.h"

using namespace cashouttest;

namespace {

struct BlockCase {
  const char* what;
  const char* group;
  int loginDays, today, lifetime, gold;
  std::vector<int> onceUsed, dailyUsed;
  int tier;
  const char* condition;
};

class NextTierTable : public CashoutWorld, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(NextTierTable, NamesTheLowestTierLeftAndItsFirstUnmetCondition) {
  const BlockCase& c = GetParam();
  Group(c.group);
  GCache::SetIsOrganic(true);
  PlayerInfo::SetUserLoginDays(c.loginDays);
  Videos(c.today, c.lifetime);
  Gold(c.gold);
  for (int id : c.onceUsed) GCache::SetTotalCanRedeem(id);
  for (int id : c.dailyUsed) GCache::SetDailyRedeemed(id);
  const RedeemConfig::Block b = RedeemConfig::NextTierBlock();
  EXPECT_EQ(b.tier, c.tier) << c.what;
  EXPECT_EQ(b.condition, c.condition) << c.what;
  // Ready means the game's own pointer shows.
  if (b.condition.empty()) {
    EXPECT_TRUE(RedeemConfig::CanRedeem()) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextTierTable,
    ::testing::Values(
        // The new-player tier is the next one on day 1 even while tier 2 is what the pointer would weigh.
        BlockCase{"day 1, 9 videos: tier 1 wants videos today", "A", 1, 9, -1, 30000, {}, {}, 1, "videos_today"},
        BlockCase{"day 1, 10 videos: tier 1 ready", "A", 1, 10, -1, 30000, {}, {}, 1, ""},
        BlockCase{"day 1, tokens short first", "A", 1, 10, -1, 29999, {}, {}, 1, "tokens"},
        BlockCase{"day 2: tier 1 gone, tier 2 wants 30 today", "A", 2, 28, -1, 30000, {}, {}, 2, "videos_today"},
        BlockCase{"B day 1 after tier 1: tier 2 wants login day 2", "B", 1, 40, -1, 30000, {1}, {}, 2, "login_days"},
        BlockCase{"tier 2 used today: tier 3 next, tokens", "A", 2, 30, -1, 30000, {1}, {2}, 3, "tokens"},
        BlockCase{"tier 4 counts lifetime videos", "A", 3, 0, 199, 200000, {1}, {2, 3}, 4, "videos_total"},
        BlockCase{"every tier used", "B", 5, 99999, 99999, 20000000, {1, 3, 4, 8, 9, 10}, {2}, 0, "all_tiers_done"}),
    [](const ::testing::TestParamInfo<BlockCase>& i) { return "case" + std::to_string(i.index); });

TEST(RedeemTables, TheSettingsFormReadsBackTheBuiltInTablesAndRefusesWhatIsNotATable) {
  for (bool b : {false, true}) {
    const nlohmann::json j = RedeemConfig::TableJson(RedeemConfig::BuiltIn(b));
    std::vector<RedeemBean> back;
    std::string error;
    ASSERT_TRUE(RedeemConfig::ParseTable(j, back, error)) << error;
    EXPECT_EQ(RedeemConfig::TableJson(back), j);
  }
  const struct {
    const char* json;
    const char* says;
  } bad[] = {
      {R"([])", "non-empty list"},
      {R"({"id": 1})", "non-empty list"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 300, "tokens": 1.5, "limits": []}])", "tokens must be a whole number"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 0, "tokens": 1, "limits": []}])", "rupiah must be a whole number from 1"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1, "limits": []},
           {"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1, "limits": []}])", "appears twice"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1, "daily": "yes", "limits": []}])", "daily must be true or false"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1, "limits": [{"level": 3}]}])", "a limit is"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1, "limits": [{"ad": -1}]}])", "a limit is"},
      {R"([{"id": 1, "sdk_id": 1, "rupiah": 1, "tokens": 1}])", "limits must be a list"},
  };
  for (const auto& c : bad) {
    std::vector<RedeemBean> t;
    std::string error;
    EXPECT_FALSE(RedeemConfig::ParseTable(nlohmann::json::parse(c.json), t, error)) << c.json;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.json << ": " << error;
  }
}

}  // namespace

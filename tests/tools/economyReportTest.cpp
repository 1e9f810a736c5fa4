// The economy report's figures from hand-made records (no game runs): three players of one group over
// three days, one of them failed. What the summary must get right: the failed player is left out of every
// figure and listed; an unreached tier is a 0 % row; days to a tier count every player, so the median is
// "not reached" when fewer than half got there; the blocking condition is counted per player-day; money is
// per player, with revenue at half and twice; the CSV holds the counted players' days.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "economy/Records.h"
#include "e2e/E2eKit.h"

namespace {

using nlohmann::json;

json RunLine(int players) {
  const json tierA = json::array({
      {{"id", 1}, {"sdk_id", 653}, {"rupiah", 300}, {"tokens", 30000}, {"new_player", true}, {"daily", false},
       {"limits", json::array({{{"ad", 10}}})}},
      {{"id", 2}, {"sdk_id", 653}, {"rupiah", 300}, {"tokens", 30000}, {"new_player", false}, {"daily", true},
       {"limits", json::array({{{"ad", 30}}})}},
      {{"id", 3}, {"sdk_id", 654}, {"rupiah", 1000}, {"tokens", 100000}, {"new_player", false}, {"daily", true},
       {"limits", json::array({{{"login", 2}}, {{"ad", 80}}})}},
  });
  return {{"build_id", "test"},
          {"content_fingerprint", "0123456789abcdef0123"},
          {"options",
           {{"players_per_group", players}, {"days", 3}, {"seed", 1}, {"reward_revenue_usd", 0.01},
            {"inter_revenue_usd", 0.02}, {"rupiah_per_usd", 10000.0}}},
          {"tables", json::array({{{"name", "game"}, {"A", tierA}, {"B", tierA}}})},
          {"players_total", players}};
}

json Player(int id, const char* failure = nullptr) {
  json p{{"type", "player"}, {"id", id}, {"profile", "casual"}, {"skill", "casual"}, {"table", "game"},
         {"Sign", "A"}, {"RedeemNew", "A"}, {"InterAd", "A"}, {"k", id}};
  if (failure) p["failure"] = failure;
  return p;
}

json Day(int player, int day, int rewarded, int rupiah, double cash, const char* blocked, int tier) {
  return {{"type", "day"}, {"player", player}, {"day", day}, {"rewarded_shown", rewarded}, {"interstitials_shown", 1},
          {"rupiah_paid", rupiah}, {"cash", cash}, {"levels_completed", 2}, {"next_tier", tier},
          {"next_tier_blocked_by", blocked}};
}

json Cashout(int player, int tier, int day, int videos, int level, int tokens) {
  return {{"type", "cashout"}, {"player", player}, {"tier", tier}, {"rupiah", 300}, {"day", day}, {"time", 0},
          {"videos", videos}, {"level", level}, {"tokens", tokens}};
}

void Write(const std::string& dir, const json& run, int k, int n, const std::vector<json>& lines, bool end = true) {
  std::filesystem::create_directories(dir);
  std::ofstream f(dir + "/" + economy::kRecordsFile);
  f << json{{"type", "run"}, {"run", run}, {"shard", {k, n}}}.dump() << "\n";
  for (const json& l : lines) f << l.dump() << "\n";
  if (end) f << "{\"type\":\"end\"}\n";
}

TEST(EconomyReport, FiguresLeaveOutTheFailedAndCountTheUnreached) {
  e2e::TempDir dir("vostrel-economy-report");
  Write(dir / "in", RunLine(3), 1, 1,
        {Player(0), Day(0, 1, 10, 300, 10, "videos_today", 2), Day(0, 2, 30, 300, 40, "tokens", 3),
         Day(0, 3, 20, 0, 60, "tokens", 3), Cashout(0, 1, 1, 10, 3, 40000), Cashout(0, 2, 2, 40, 6, 35000),
         Player(1, "session 2/1 ended with a signal"),
         Player(2), Day(2, 1, 12, 300, 20, "videos_today", 2), Day(2, 2, 10, 0, 30, "videos_today", 2),
         Day(2, 3, 10, 0, 50, "", 2), Cashout(2, 1, 1, 12, 4, 38000)});
  int failed = -1;
  std::string error;
  ASSERT_TRUE(economy::Merge({dir / "in"}, dir.path(), failed, error)) << error;
  EXPECT_EQ(failed, 1);
  const json r = json::parse(e2e::ReadText(dir / "economy.json"));
  EXPECT_EQ(r["players"]["counted"], 2);
  ASSERT_EQ(r["players"]["failed"].size(), 1u);
  EXPECT_EQ(r["players"]["failed"][0]["id"], 1);
  ASSERT_EQ(r["summary"].size(), 1u);
  const json& g = r["summary"][0];
  EXPECT_EQ(g["players"], 2);
  EXPECT_EQ(g["players_failed"], 1);
  ASSERT_EQ(g["tiers"].size(), 3u);
  // Tier 1: both on day 1; tier 2: one of two, on day 2 (a median of days over both players is 2.5 days
  // halfway to "not reached": not a number); tier 3: nobody.
  EXPECT_EQ(g["tiers"][0]["share_reached"], json({{"day_1", 1.0}, {"day_3", 1.0}}));
  EXPECT_EQ(g["tiers"][0]["days_to_first"]["median"], 1.0);
  EXPECT_EQ(g["tiers"][0]["at_first_cashout"]["videos_total"]["median"], 11.0);
  EXPECT_EQ(g["tiers"][0]["at_first_cashout"]["tokens"]["min"], 38000.0);
  EXPECT_EQ(g["tiers"][0]["at_first_cashout"]["level"]["max"], 4.0);
  EXPECT_EQ(g["tiers"][1]["share_reached"], json({{"day_1", 0.0}, {"day_3", 0.5}}));
  EXPECT_EQ(g["tiers"][1]["players_reached"], 1);
  EXPECT_TRUE(g["tiers"][1]["days_to_first"]["median"].is_null());
  EXPECT_EQ(g["tiers"][1]["days_to_first"]["min"], 2.0);
  EXPECT_EQ(g["tiers"][1]["at_first_cashout"]["videos_total"]["n"], 1);
  EXPECT_EQ(g["tiers"][2]["players_reached"], 0);
  EXPECT_EQ(g["tiers"][2]["share_reached"]["day_3"], 0.0);
  EXPECT_EQ(g["tiers"][2]["at_first_cashout"]["videos_total"]["n"], 0);
  // Six player-days: three held back by videos today at tier 2, two by tokens at tier 3, one ready.
  EXPECT_EQ(g["blocked_by"][0], json({{"holds_back", "tier 2: videos_today"}, {"player_days", 3}, {"share", 0.5}}));
  EXPECT_EQ(g["blocked_by"][1]["holds_back"], "tier 3: tokens");
  EXPECT_EQ(g["blocked_by"][2]["holds_back"], "tier 2: ready to cash out");
  // Per day, over the two counted players only: cumulative rupiah on day 2 is 600 and 300.
  EXPECT_EQ(g["per_day_median"][1]["rupiah_paid_cumulative"], 450.0);
  EXPECT_EQ(g["per_day_median"][2]["cash"], 55.0);
  // Money per player: 900 Rp paid over 2 players; impressions 92 rewarded x 0.01 + 6 x 0.02 = 1.04 USD.
  const json& m = g["money"];
  EXPECT_EQ(m["rupiah_paid_per_player"], 450.0);
  EXPECT_NEAR(m["revenue_base"]["ad_revenue_usd_per_player"].get<double>(), 0.52, 1e-9);
  EXPECT_NEAR(m["revenue_half"]["ad_revenue_rupiah_per_player"].get<double>(), 2600, 1e-6);
  EXPECT_NEAR(m["revenue_double"]["margin_rupiah_per_player"].get<double>(), 10400 - 450, 1e-6);
  // The CSV: the counted players' days only.
  const auto rows = e2e::Lines(e2e::ReadText(dir / "player_days.csv"));
  EXPECT_EQ(rows.size(), 1u + 6u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_NE(rows[i].rfind("1,", 0), 0u) << "the failed player's days";
  EXPECT_EQ(e2e::Lines(e2e::ReadText(dir / "cashouts.csv")).size(), 1u + 3u);
}

TEST(EconomyReport, ShardsOfAnotherRunOrUnfinishedOnesAreRefused) {
  e2e::TempDir dir("vostrel-economy-report");
  Write(dir / "s1", RunLine(2), 1, 2, {Player(0), Day(0, 1, 1, 0, 0, "tokens", 1)});
  Write(dir / "s2", RunLine(3), 2, 2, {Player(1), Day(1, 1, 1, 0, 0, "tokens", 1)});
  Write(dir / "s3", RunLine(2), 2, 2, {Player(1), Day(1, 1, 1, 0, 0, "tokens", 1)}, false);
  Write(dir / "s4", RunLine(2), 2, 2, {Player(1), Day(0, 1, 1, 0, 0, "tokens", 1)});
  Write(dir / "s5", RunLine(2), 2, 2, {Player(1), Day(1, 1, 1, 0, 0, "tokens", 1)});
  int failed = 0;
  std::string error;
  EXPECT_FALSE(economy::Merge({dir / "s1", dir / "s2"}, dir.path(), failed, error));
  EXPECT_NE(error.find("another run"), std::string::npos) << error;
  EXPECT_FALSE(economy::Merge({dir / "s1", dir / "s3"}, dir.path(), failed, error));
  EXPECT_NE(error.find("did not finish"), std::string::npos) << error;
  EXPECT_FALSE(economy::Merge({dir / "s1", dir / "s4"}, dir.path(), failed, error));
  EXPECT_NE(error.find("another player"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "economy.json")) << "no report from a refused merge";
  ASSERT_TRUE(economy::Merge({dir / "s5", dir / "s1"}, dir.path(), failed, error)) << error;
  EXPECT_EQ(json::parse(e2e::ReadText(dir / "economy.json"))["players"]["counted"], 2);
}

}  // namespace

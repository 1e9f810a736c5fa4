// The economy report end to end: the real vostrel-economy runs real built-in players (one per A/B group
// combination, one short day) and leaves a JSON report with every group and day and a page of charts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "e2e/E2eKit.h"

namespace {

// Fatal ASSERT checks guard what later lines index or dereference, while EXPECT checks let the
// remaining players and groups still be examined after a mismatch.
TEST(EconomyE2e, OneDayOfEveryGroupGivesTheReportAndItsCharts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sixteen ten-minute sessions: release builds only (the sanitizers make them ten times slower)";
#endif
  e2e::TempDir dir("vostrel-economy");
  // The 600 seconds bound the whole economy run, not a single player; past that Run() kills it and
  // exitCode is empty.
  const auto run = e2e::Run("economy",
                            {e2e::BinPath("vostrel-economy"), "--players", "1", "--days", "1", "--profile", "casual",
                             "--out", dir / "out", "--game", e2e::BinPath("vostrel")},
                            e2e::GameEnv(dir.path()), dir.path(), 600);
  ASSERT_TRUE(run.exitCode.has_value()) << run.described;
  ASSERT_EQ(*run.exitCode, 0) << run.described;

  // A missing report reads as empty text and parses to a discarded value, so it fails the
  // is_object check below rather than throwing.
  const auto report = nlohmann::json::parse(e2e::ReadText(dir / "out/economy.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["players"].size(), 8u) << "one player for each of the eight group combinations";
  std::set<std::string> groups;
  for (const auto& p : report["players"]) {
    // Joins the three group labels into one key. With exactly eight players, eight distinct keys
    // at the end prove that no two players share a combination.
    groups.insert(p["Sign"].get<std::string>() + p["RedeemNew"].get<std::string>() + p["InterAd"].get<std::string>());
    ASSERT_EQ(p["days"].size(), 1u);
    const auto& day = p["days"][0];
    EXPECT_FALSE(p.contains("failure")) << p.dump();
    // A missing field counts as 0 and so fails this check too.
    EXPECT_GT(day.value("levels_completed", 0.0), 0) << "the player played";
    EXPECT_TRUE(day.contains("tokens") && day.contains("cash")) << "the store's balances after the day";
    // Revenue must follow from the ad counts: 10 rewarded and 5 interstitials would give 0.12 +
    // 0.04 = 0.16 dollars. The tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(day["ad_revenue_usd"].get<double>(),
                day.value("rewarded_shown", 0.0) * 0.012 + day.value("interstitials_shown", 0.0) * 0.008, 1e-9);
  }
  EXPECT_EQ(groups.size(), 8u);
  ASSERT_EQ(report["summary"].size(), 8u);
  for (const auto& g : report["summary"])
    for (const auto& t : g["tiers"]) EXPECT_GT(t["rupiah"].get<int>(), 0);

  const std::string html = e2e::ReadText(dir / "out/economy.html");
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("Days to each cash-out tier"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos) << "one self-contained page, no scripts";
}

}  // namespace

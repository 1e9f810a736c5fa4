// The cash-out rules: which tier can be cashed out now, and the bookkeeping of a successful cash-out.
#include <gtest/gtest.h>

#include <set>

#include "cashout/CashoutTestKit.h"
#include "cashout/F_Config.h"

using namespace cashouttest;

namespace {

// Covers the cash-out rules from three sides: a table of player states put to CanRedeem, the
// bookkeeping done by SetRedeemSuccess, and the separation of the rules from what the notice and
// the panel show. Player state is written through the game's own setters, and the outcome is read
// back from the same stores, the event counter and the dialog root. In the table, tiers listed as
// used are taken out first, so that the tier a row is about comes next.
struct CanCase {
  const char* what;
  const char* group;
  bool organic;
  int loginDays;
  int today;
  int lifetime;
  int gold;
  std::vector<int> onceUsed;   // once tiers already cashed out
  std::vector<int> dailyUsed;  // daily tiers cashed out today
  bool expected;
};

// Joins the world fixture with the parameter, so every row is decided in a CashoutWorld of its
// own.
class CanRedeemTable : public CashoutWorld, public ::testing::WithParamInterface<CanCase> {};

TEST_P(CanRedeemTable, DecidesByTheFirstAvailableTier) {
  const CanCase& c = GetParam();
  Group(c.group);
  GCache::SetIsOrganic(c.organic);
  PlayerInfo::SetUserLoginDays(c.loginDays);
  Videos(c.today, c.lifetime);
  Gold(c.gold);
  // Despite its name, this setter marks a once tier as used, so the decision moves on to a later
  // tier.
  for (int id : c.onceUsed) GCache::SetTotalCanRedeem(id);
  for (int id : c.dailyUsed) GCache::SetDailyRedeemed(id);
  EXPECT_EQ(RedeemConfig::CanRedeem(), c.expected) << c.what;
}

// Many rows sit in pairs on both sides of a limit, such as 10 and 9 videos or 200 and 199 lifetime
// videos. A lifetime of -1 leaves the total as Videos finds it after adding today's. Test names
// come from the row index, so a row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanRedeemTable,
    ::testing::Values(
        CanCase{"A organic, day 1, 10 videos: the new-player tier", "A", true, 1, 10, -1, 30000, {}, {}, true},
        CanCase{"A organic, day 1, 9 videos: tier 2 next needs 30", "A", true, 1, 9, -1, 30000, {}, {}, false},
        CanCase{"A attributed, day 1, 8 videos", "A", false, 1, 8, -1, 30000, {}, {}, true},
        CanCase{"A attributed, day 1, 7 videos", "A", false, 1, 7, -1, 30000, {}, {}, false},
        CanCase{"B organic, day 1, 15 videos", "B", true, 1, 15, -1, 30000, {}, {}, true},
        CanCase{"B organic, day 1, 14 videos", "B", true, 1, 14, -1, 30000, {}, {}, false},
        CanCase{"B attributed, day 1, 10 videos", "B", false, 1, 10, -1, 30000, {}, {}, true},
        CanCase{"unassigned group uses table A", "", true, 1, 10, -1, 30000, {}, {}, true},
        CanCase{"day 2: the new-player tier no longer counts", "A", true, 2, 10, -1, 30000, {}, {}, false},
        CanCase{"day 2, 30 videos today: tier 2", "A", true, 2, 30, -1, 30000, {}, {}, true},
        CanCase{"one token short with everything met", "A", true, 2, 30, -1, 29999, {}, {}, false},
        CanCase{"tier 3 first, day 2, 80 today, 100000 tokens", "A", true, 2, 80, -1, 100000, {1}, {2}, true},
        CanCase{"tier 3 first on day 1", "A", true, 1, 80, -1, 100000, {1}, {2}, false},
        CanCase{"tier 3 first, 79 videos today", "A", true, 2, 79, -1, 100000, {1}, {2}, false},
        CanCase{"B tier 2 needs login day 2", "B", true, 1, 30, -1, 30000, {1}, {}, false},
        CanCase{"B tier 2 on day 2", "B", true, 2, 30, -1, 30000, {1}, {}, true},
        CanCase{"once tier 4 counts lifetime videos", "A", true, 3, 0, 200, 200000, {1}, {2, 3}, true},
        CanCase{"once tier 4 with 199 lifetime videos", "A", true, 3, 0, 199, 200000, {1}, {2, 3}, false},
        CanCase{"every tier used", "B", true, 5, 99999, 99999, 20000000, {1, 3, 4, 8, 9, 10}, {2}, false}),
    [](const ::testing::TestParamInfo<CanCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(CashoutWorld, ADailySuccessUsesTodaysAllowanceArmsTheInterstitialAndConfirms) {
  // Day 3 matters for the interstitial flag, which a success on day 1 leaves unset.
  PlayerInfo::SetUserLoginDays(3);
  RedeemConfig::SetRedeemSuccess(2);
  EXPECT_FALSE(GCache::GetDailyCanRedeem(2));
  EXPECT_TRUE(LocalDataTool::GetBool(RedeemConfig::kCloseRedeemInter));
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
  // The event is counted before any frame is stepped, so listeners are told within the call
  // itself.
  EXPECT_EQ(redeemEvents.n, 1);
  h.Step();
  EXPECT_NE(OpenDialog("RedeemTipsLayer"), nullptr);
  EXPECT_FALSE(Sent("new_RP300"));
  // The next UTC+8 day (16:00 UTC) tier 2 is available again.
  h.clock->SetUnixSeconds(kNow + 16 * 3600);
  // 08:00 plus 16 hours is exactly midnight in UTC+8, so the new allowance counts from the first
  // second of the day.
  EXPECT_TRUE(GCache::GetDailyCanRedeem(2));
}

TEST_F(CashoutWorld, TheNewPlayerTierSendsItsEventAndNeverArmsTheInterstitialOnDayOne) {
  RedeemConfig::SetRedeemSuccess(1);
  EXPECT_FALSE(GCache::GetTotalCanRedeem(1));
  EXPECT_TRUE(Sent("new_RP300"));
  EXPECT_TRUE(Sent("new_cashout_1"));
  EXPECT_FALSE(LocalDataTool::GetBool(RedeemConfig::kCloseRedeemInter));
}

TEST_F(CashoutWorld, AOnceTierIsUsedForGood) {
  RedeemConfig::SetRedeemSuccess(7);
  h.clock->SetUnixSeconds(kNow + 30 * 86400);
  EXPECT_FALSE(GCache::GetTotalCanRedeem(7));
  // Tier 6 stays open, which shows that the mark is kept per tier.
  EXPECT_TRUE(GCache::GetTotalCanRedeem(6));
}

TEST_F(CashoutWorld, ASuccessForATierOutsideTheTableChangesAndShowsNothing) {
  Group("B");  // table B has no tier 5
  RedeemConfig::SetRedeemSuccess(5);
  h.Step();
  EXPECT_TRUE(GCache::GetTotalCanRedeem(5));
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 0);
  EXPECT_EQ(OpenDialog("RedeemTipsLayer"), nullptr);
  EXPECT_EQ(redeemEvents.n, 0);
}

TEST_F(CashoutWorld, TheNoticeTellsOnlyAmountsOnOfferAndNeverTheTopOne) {
  for (const char* g : {"A", "B"}) {
    Group(g);
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) seen.insert(F_Config::GetOneRedeemInfo());
    for (const std::string& s : seen) {
      EXPECT_EQ(s.rfind("Tarik dana Rp\xC2\xA0", 0), 0u) << s;
      EXPECT_EQ(s.find("200.000"), std::string::npos) << s;
      EXPECT_EQ(s.find("****"), std::string::npos) << s;  // no masked player names
    }
    // Group B offers no 5000, 10000 or 20000 tier.
    if (std::string(g) == "B") {
      EXPECT_EQ(seen.size(), 5u);
      EXPECT_EQ(seen.count("Tarik dana Rp\xC2\xA0" "5.000 dengan token"), 0u);
    } else {
      EXPECT_EQ(seen.size(), 8u);
    }
  }
}

}  // namespace

namespace {

TEST_F(CashoutWorld, ThePanelsSortingNeverChangesTheRules) {
  PlayerInfo::SetUserLoginDays(2);
  // With tier 1 used for good and tier 2 used today, the panel has a reason to reorder its rows.
  GCache::SetTotalCanRedeem(1);
  GCache::SetDailyRedeemed(2);
  OpenPanel();  // sorts tier 2, cashed out today, to the end of its list
  h.clock->SetUnixSeconds(kNow + 86400);
  // The clock has to move first, so that these videos count for the new day.
  Videos(30);
  Gold(30000);
  // Tomorrow tier 2 is first again for the rules, whatever the panel last showed.
  EXPECT_TRUE(RedeemConfig::CanRedeem());
  // Tier 2 must keep its place, because CanRedeem goes by the first available tier in table order.
  // If the panel's sorting reached this table, tier 3 would come first, and 30 videos with 30000
  // tokens would not meet its 80 and 100000.
  EXPECT_EQ(RedeemConfig::GetConfig()[1].id, 2);
}

}  // namespace

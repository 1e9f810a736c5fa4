// The tier check: may a tier be taken now, and if not, why. One table of tier x player state, held
// against RedeemConfig::Check, and the same table held against what the cash-out panel's row shows and
// what a tap on it does.
#include <gtest/gtest.h>

#include "cashout/CashoutTestKit.h"
#include "cashout/RedeemLedger.h"
#include "gameplay/IntNumAttr.h"

using namespace cashouttest;

namespace {

enum class Busy { No, Open, Pending };

struct CheckCase {
  const char* what;
  const char* group;
  bool organic;
  int loginDays;
  int today;
  int lifetime;  // -1: as many as today
  int gold;
  std::vector<int> onceUsed;
  std::vector<int> dailyUsed;
  Busy busy;
  int tier;
  // expected
  RedeemBlock block;
  bool offered;
  int real, limit, shortBy;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what << ", tier " << c.tier; }

class CheckTable : public CashoutWorld, public ::testing::WithParamInterface<CheckCase> {
 protected:
  void Arrange(const CheckCase& c) {
    Group(c.group);
    GCache::SetIsOrganic(c.organic);
    PlayerInfo::SetUserLoginDays(c.loginDays);
    Videos(c.today, c.lifetime);
    for (int id : c.onceUsed) GCache::SetTotalCanRedeem(id);
    for (int id : c.dailyUsed) GCache::SetDailyRedeemed(id);
    if (c.busy == Busy::Pending) {
      // A debit the SDK has not settled yet (its tokens are gone until it does).
      Gold(5000);
      ASSERT_TRUE(RedeemLedger::Pay("pending-1", "token", 5000));
      ASSERT_EQ(RedeemLedger::PendingCashouts().size(), 1u);
    }
    if (c.busy == Busy::Open) AndroidRedeem::redeemLocalId = 9, AndroidRedeem::redeemSdkId = 660;
    Gold(c.gold);
  }
};

using B = RedeemBlock;

const CheckCase kCases[] = {
    // what, group, organic, days, today, lifetime, gold, once used, daily used, busy, tier -> block, offered, real, limit, short by
    {"new player, 10 videos today", "A", true, 1, 10, -1, 30000, {}, {}, Busy::No, 1, B::None, true, 10, 10, 0},
    {"new player, 4 videos today", "A", true, 1, 4, -1, 30000, {}, {}, Busy::No, 1, B::VideosToday, true, 4, 10, 6},
    {"new player short of tokens and videos: tokens first", "A", true, 1, 4, -1, 1000, {}, {}, Busy::No, 1, B::Tokens, true, 4, 10, 29000},
    {"attributed new player of A needs 8", "A", false, 1, 8, -1, 30000, {}, {}, Busy::No, 1, B::None, true, 8, 8, 0},
    {"B organic new player needs 15", "B", true, 1, 14, -1, 30000, {}, {}, Busy::No, 1, B::VideosToday, true, 14, 15, 1},
    {"B attributed new player needs 10", "B", false, 1, 10, -1, 30000, {}, {}, Busy::No, 1, B::None, true, 10, 10, 0},
    {"tier 2 behind the new-player tier", "A", true, 1, 4, -1, 30000, {}, {}, Busy::No, 2, B::NotFirst, false, 4, 30, 0},
    {"a dear tier behind the first", "A", true, 1, 4, 4, 9000000, {}, {}, Busy::No, 5, B::NotFirst, false, 4, 500, 0},
    {"the new-player tier after day 1", "A", true, 2, 30, -1, 30000, {}, {}, Busy::No, 1, B::NewPlayerOnly, false, 0, 0, 0},
    {"tier 2 on day 2, 30 videos today", "A", true, 2, 30, -1, 30000, {}, {}, Busy::No, 2, B::None, true, 30, 30, 0},
    {"tier 2 one token short", "A", true, 2, 30, -1, 29999, {}, {}, Busy::No, 2, B::Tokens, true, 30, 30, 1},
    {"tier 2 cashed out today", "A", true, 2, 30, -1, 30000, {}, {2}, Busy::No, 2, B::Used, false, 30, 30, 0},
    {"tier 3 first on day 1", "A", true, 1, 80, -1, 100000, {1}, {2}, Busy::No, 3, B::LoginDays, true, 1, 2, 1},
    {"tier 3 first on day 2, 79 today", "A", true, 2, 79, -1, 100000, {1}, {2}, Busy::No, 3, B::VideosToday, true, 79, 80, 1},
    {"once tier 4 counts lifetime videos", "A", true, 3, 0, 199, 200000, {1}, {2, 3}, Busy::No, 4, B::VideosTotal, true, 199, 200, 1},
    {"once tier 4 on day 2 needs day 3", "A", true, 2, 0, 200, 200000, {1}, {2, 3}, Busy::No, 4, B::LoginDays, true, 2, 3, 1},
    {"a once tier used for good", "A", true, 2, 0, 600, 900000, {5}, {}, Busy::No, 5, B::Used, false, 500, 500, 0},
    {"B tier 2 needs day 2", "B", true, 1, 30, -1, 30000, {1}, {}, Busy::No, 2, B::LoginDays, true, 1, 2, 1},
    {"B tier 3 on day 3 with 100 lifetime videos", "B", true, 3, 0, 100, 100000, {1}, {2}, Busy::No, 3, B::None, true, 100, 100, 0},
    {"a cash-out open on the SDK's screens", "A", true, 2, 30, -1, 30000, {}, {}, Busy::Open, 2, B::Pending, true, 30, 30, 0},
    {"a debit not settled yet", "A", true, 2, 30, -1, 30000, {}, {}, Busy::Pending, 2, B::Pending, true, 30, 30, 0},
    {"pending comes before another tier first", "A", true, 2, 30, -1, 30000, {}, {}, Busy::Pending, 3, B::Pending, false, 30, 80, 0},
    {"a tier the table lacks", "B", true, 2, 30, -1, 30000, {}, {}, Busy::No, 5, B::NotInTable, false, 0, 0, 0},
};

std::string Name(const ::testing::TestParamInfo<CheckCase>& i) { return "case" + std::to_string(i.index); }

TEST_P(CheckTable, AnswersWhetherTheTierMayBeTakenAndWhyNot) {
  const CheckCase& c = GetParam();
  Arrange(c);
  const RedeemCheck r = RedeemConfig::Check(c.tier);
  EXPECT_EQ(r.tier, c.tier) << c.what;
  EXPECT_EQ(static_cast<int>(r.block), static_cast<int>(c.block)) << c.what << ": " << RedeemConfig::BlockName(r.block);
  EXPECT_EQ(r.allowed(), c.block == B::None) << c.what;
  EXPECT_EQ(r.offered, c.offered) << c.what;
  EXPECT_EQ(r.real, c.real) << c.what;
  EXPECT_EQ(r.limit, c.limit) << c.what;
  EXPECT_EQ(r.shortBy, c.shortBy) << c.what;
}

// The row draws the check and the tap acts on it: the same table, through the panel.
TEST_P(CheckTable, ThePanelsRowAndItsTapAgreeWithTheCheck) {
  const CheckCase& c = GetParam();
  Arrange(c);
  const RedeemCheck r = RedeemConfig::Check(c.tier);
  RedeemLayer* p = OpenPanel();
  ASSERT_NE(p, nullptr);
  const bool listed = !(r.block == B::NotInTable || r.block == B::NewPlayerOnly ||
                        (r.block == B::Used && !RedeemConfig::FindTier(c.tier)->daily()));
  EXPECT_EQ(p->RowOf(c.tier) != nullptr, listed) << c.what;
  EXPECT_EQ(p->OfferedTier() == c.tier, r.offered) << c.what;
  if (!listed) {
    EXPECT_EQ(OpenDialog("RNeedTokenLayer"), nullptr);
    return;
  }
  bool canRedeem = false;
  int real = -1, limit = -1;
  ASSERT_TRUE(p->ShownRow(c.tier, canRedeem, real, limit)) << c.what;
  EXPECT_EQ(canRedeem, r.offered) << c.what;
  EXPECT_EQ(RowText(c.tier, "btn_redeem/Text"), r.block == B::Used ? "Sukses" : "Tarik Dana") << c.what;
  if (RowShows(c.tier, "condition")) {
    EXPECT_EQ(real, r.real) << c.what;
    EXPECT_EQ(limit, r.limit) << c.what;
    EXPECT_EQ(RowText(c.tier, "condition/text_process"), std::to_string(r.real) + "/" + std::to_string(r.limit)) << c.what;
  }

  const size_t sdkCalls = sdk->calls.size();
  TapRow(c.tier);
  const bool started = sdk->calls.size() > sdkCalls && sdk->calls.back().rfind("startCouponToTarget", 0) == 0;
  EXPECT_EQ(started, r.allowed()) << c.what;
  EXPECT_EQ(OpenDialog("RNeedTokenLayer") != nullptr, r.block == B::Tokens) << c.what;
  engine::GameObject* videos = OpenDialog("RNeedADLayer");
  EXPECT_EQ(videos != nullptr, r.block == B::VideosToday || r.block == B::VideosTotal) << c.what;
  if (videos) {
    // The dialog gets the check's progress.
    auto* t = videos->transform()->Find("Bg/text_process")->gameObject()->GetComponent<engine::UIText>();
    EXPECT_EQ(t->text, std::to_string(r.real) + "/" + std::to_string(r.limit)) << c.what;
  }
  switch (r.block) {
    case B::Pending: EXPECT_EQ(ToastShown(), AndroidRedeem::kBusyToast) << c.what; break;
    case B::NotFirst: EXPECT_EQ(ToastShown(), "Selesaikan penarikan dana sebelumnya") << c.what; break;
    case B::LoginDays:
      EXPECT_EQ(ToastShown(), "Total Hari Login: " + std::to_string(r.real) + "/" + std::to_string(r.limit) + "!") << c.what;
      break;
    case B::Used: EXPECT_EQ(ToastShown(), "") << c.what; break;
    default: break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckTable, ::testing::ValuesIn(kCases), Name);

TEST_F(CashoutWorld, APendingCashOutBlocksTheTierButLeavesThePointersAndTellsTheReport) {
  PlayerInfo::SetUserLoginDays(2);
  Videos(30);
  Gold(30000);
  EXPECT_TRUE(RedeemConfig::CanRedeem());
  EXPECT_EQ(RedeemConfig::NextTierBlock().condition, "");
  AndroidRedeem::redeemLocalId = 9;
  AndroidRedeem::redeemSdkId = 660;
  EXPECT_EQ(RedeemConfig::Check(2).block, RedeemBlock::Pending);
  // The pointers still show: the tap tells the player the earlier cash-out is being processed.
  EXPECT_TRUE(RedeemConfig::CanRedeem());
  const RedeemConfig::Block next = RedeemConfig::NextTierBlock();
  EXPECT_EQ(next.tier, 2);
  EXPECT_EQ(next.condition, "cashout_pending");
  // A pending tier that could not be taken anyway keeps the pointers off.
  Gold(29999);
  EXPECT_FALSE(RedeemConfig::CanRedeem());
}

TEST_F(CashoutWorld, TheReportNamesWhatHoldsThePlayerBackAndWhenNothingIsLeft) {
  Group("B");
  PlayerInfo::SetUserLoginDays(5);
  Gold(100);
  EXPECT_EQ(RedeemConfig::NextTierBlock().tier, 2);  // the new-player tier is gone after day 1
  EXPECT_EQ(RedeemConfig::NextTierBlock().condition, "tokens");
  for (int id : {1, 3, 4, 8, 9, 10}) GCache::SetTotalCanRedeem(id);
  GCache::SetDailyRedeemed(2);
  const RedeemConfig::Block none = RedeemConfig::NextTierBlock();
  EXPECT_EQ(none.tier, 0);
  EXPECT_EQ(none.condition, "all_tiers_done");
  EXPECT_EQ(RedeemConfig::Offered(), 0);
  EXPECT_FALSE(RedeemConfig::CanRedeem());
}

TEST_F(CashoutWorld, TheOpenPanelRedrawsOnARecordedCashOutButLetsABalanceChangeCountUp) {
  PlayerInfo::SetUserLoginDays(2);
  Videos(30);
  Gold(1000);
  RedeemLayer* p = OpenPanel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(RowText(2, "btn_redeem/Text"), "Tarik Dana");
  // A token video's reward changes the balance (UpdateRedeem): the label is left to count up when
  // the dialog closes, so the panel does not redraw on it.
  Gold(6000);
  EXPECT_EQ(p->text_token->current, 1000);
  RedeemConfig::SetRedeemSuccess(2);
  EXPECT_EQ(RowText(2, "btn_redeem/Text"), "Sukses");
  EXPECT_EQ(p->text_token->current, 6000);
  // Closed, it no longer listens.
  p->gameObject()->SetActive(false);
  Gold(9000);
  RedeemConfig::SetRedeemSuccess(3);
  EXPECT_EQ(p->text_token->current, 6000);
}

}  // namespace

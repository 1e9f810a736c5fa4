// The cash-out panel: the upper part, the tier rows, the taps and leaving it.
#include <gtest/gtest.h>

#include "cashout/CashoutTestKit.h"
#include "gameplay/IntNumAttr.h"
#include "harness/TickerWatch.h"

using namespace cashouttest;

namespace {

// Sets login days, gold, videos and used tiers, opens the cash-out panel, then checks its upper
// part, its tier rows, the result of a tap, and leaving. A tap on a row ends in a toast, the token
// dialog, the video dialog or a call to the SDK, and the token check comes before the video check.
// The stage test changes state under an open panel and redraws it with UpdateUI, while a tap reads
// the counts of its own moment. Text uses the result of Find directly, so its path must exist.
engine::UIText* Text(RedeemLayer* p, const char* path) {
  return p->transform()->Find(path)->gameObject()->GetComponent<engine::UIText>();
}

TEST_F(CashoutWorld, LoginDayOneShowsTheNewPlayerTierFirstAndTierTwoAsSpecial) {
  Videos(3);
  RedeemLayer* p = OpenPanel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->OfferedTier(), 1);
  EXPECT_TRUE(RowShows(1, "tips_newuser"));
  EXPECT_FALSE(RowShows(1, "tips_total"));
  EXPECT_EQ(RowText(1, "condition/text_condition"), "Total menonton 10 video");
  EXPECT_EQ(RowText(1, "condition/text_process"), "3/10");
  EXPECT_EQ(RowText(1, "rp_bg/text_amount"), "300");
  EXPECT_EQ(RowText(1, "btn_redeem/Text"), "Tarik Dana");
  EXPECT_TRUE(RowShows(2, "tips_daily"));
  EXPECT_EQ(RowText(2, "condition/text_condition"), "Total menonton 30 video hari ini");
  // RowText answers "hidden" for an object that is not showing. Tier 2 is special, so it shows its
  // condition although tier 1 is the one offered.
  EXPECT_EQ(RowText(2, "text_disabled"), "hidden");
  EXPECT_TRUE(RowShows(5, "text_disabled"));  // neither first nor special
  EXPECT_EQ(RowText(5, "condition"), "hidden");
  EXPECT_EQ(RowText(10, "rp_bg/text_amount"), "200.000");
  // Only 3 of 30 videos are watched, yet no video dialog opens: the unfinished tier 1 is checked
  // first and gives the toast.
  TapRow(2);
  EXPECT_EQ(ToastShown(), "Selesaikan penarikan dana sebelumnya");
  EXPECT_EQ(OpenDialog("RNeedADLayer"), nullptr);
}

TEST_F(CashoutWorld, LoginDayTwoHidesTheNewPlayerTierAndUsedOnceTiersAndEndsWithTodaysCashOut) {
  PlayerInfo::SetUserLoginDays(2);
  // A used once-only tier loses its row, while a used daily tier keeps its row and is marked
  // "Sukses".
  GCache::SetTotalCanRedeem(5);
  GCache::SetDailyRedeemed(2);
  RedeemLayer* p = OpenPanel();
  // Tier 1 was not marked as used; login day 2 alone removes it.
  EXPECT_EQ(p->RowOf(1), nullptr);
  EXPECT_EQ(p->RowOf(5), nullptr);
  ASSERT_NE(p->RowOf(2), nullptr);
  EXPECT_EQ(RowText(2, "btn_redeem/Text"), "Sukses");
  // The test sets no video count, yet a used daily tier reads as complete.
  EXPECT_EQ(RowText(2, "condition/text_process"), "30/30");
  EXPECT_FLOAT_EQ(p->RowOf(2)->Find("condition/img_bar")->gameObject()->GetComponent<engine::UIImage>()->fillAmount, 1.0f);
  // The used daily tier sorts after every available one: it is the last row shown.
  int lastShown = -1;
  // The pool can hold empty entries and inactive rows, so both are skipped; the last index kept is
  // the lowest visible row.
  for (size_t i = 0; i < p->trans_pool.size(); ++i)
    if (p->trans_pool[i] && p->trans_pool[i]->gameObject()->activeSelf()) lastShown = static_cast<int>(i);
  ASSERT_GE(lastShown, 0) << p->trans_pool.size();
  EXPECT_EQ(p->trans_pool[lastShown].Get(), p->RowOf(2));
  // Tiers 1 and 5 are gone and tier 2 is used, which makes 3 the first one available.
  EXPECT_EQ(p->OfferedTier(), 3);
  EXPECT_EQ(RowText(3, "condition/text_condition"), "Total menonton 80 video hari ini");
}

TEST_F(CashoutWorld, TooFewTokensOpensTheTokenDialogEvenWhenVideosAreMissingToo) {
  Gold(1000);
  OpenPanel();
  TapRow(1);
  EXPECT_NE(OpenDialog("RNeedTokenLayer"), nullptr);
  EXPECT_EQ(OpenDialog("RNeedADLayer"), nullptr);
}

TEST_F(CashoutWorld, EnoughTokensButTooFewVideosOpensTheVideoDialog) {
  // Exactly the price of tier 1, so a balance equal to the cost is enough; 4 of 10 videos is what
  // fails.
  Gold(30000);
  Videos(4);
  OpenPanel();
  TapRow(1);
  EXPECT_NE(OpenDialog("RNeedADLayer"), nullptr);
  // Other SDK calls may have been made, so only the last one is tested; rfind with position 0
  // matches a prefix.
  EXPECT_TRUE(sdk->calls.empty() || sdk->calls.back().rfind("startCouponToTarget", 0) != 0);
}

TEST_F(CashoutWorld, TierThreeOnLoginDayOneIsGatedByAToastAndOpensNothing) {
  // Tiers 1 and 2 are used up so that tier 3 is on offer; with its 80 videos met, the login day is
  // what stops the tap.
  GCache::SetTotalCanRedeem(1);
  GCache::SetDailyRedeemed(2);
  Gold(100000);
  Videos(80);
  OpenPanel();
  TapRow(3);
  EXPECT_EQ(ToastShown(), "Total Hari Login: 1/2!");
  EXPECT_EQ(OpenDialog("RNeedADLayer"), nullptr);
  EXPECT_EQ(AndroidRedeem::redeemSdkId, 0);
}

TEST_F(CashoutWorld, ATapActsOnTheCountsOfItsMomentNotOfTheLastRefresh) {
  Gold(30000);
  Videos(4);
  OpenPanel();  // the row was drawn with 4 of 10 videos
  Videos(6);    // six more videos, no refresh
  TapRow(1);
  EXPECT_EQ(OpenDialog("RNeedADLayer"), nullptr);
  // Must be a fatal check, because back() on an empty list is undefined.
  ASSERT_FALSE(sdk->calls.empty()) << ToastShown() << " / " << GCache::GetDailyAds();
  EXPECT_EQ(sdk->calls.back(), "startCouponToTarget 653");
  EXPECT_EQ(AndroidRedeem::redeemLocalId, 1);
}

// One stage of the upper part: the player state to set, then the fill and texts expected from it.
struct UpperCase {
  int days, level, lifetime;
  float fill;
  const char* limit;
  const char* process;
  const char* toast;
};

TEST_F(CashoutWorld, TheUpperPartFollowsItsThreeStages) {
  const UpperCase cases[] = {
      {3, 1, 0, 0.3f, "Total Hari Login 3/10", "3/10", "Total Hari Login: 3/10!"},
      {12, 21, 0, 0.4f, "Mengalahkan Boss 50", "20/50", "Mengalahkan Boss 50!"},
      {12, 51, 2500, 0.5f, "Total menonton 2.500/5.000 video", "2.500/5.000", "Total menonton 2.500/5.000 video!"},
  };
  RedeemLayer* p = OpenPanel();
  for (const UpperCase& c : cases) {
    PlayerInfo::SetUserLoginDays(c.days);
    GameManager::SetLevel(c.level);
    engine::PlayerPrefs::SetInt("total_ads", c.lifetime);
    p->UpdateUI(true);
    EXPECT_NEAR(p->imag_dollar_bar->fillAmount, c.fill, 1e-5) << c.limit;
    EXPECT_EQ(p->text_dollar_limit->text, c.limit);
    EXPECT_EQ(p->text_dollar_process->text, c.process);
    EXPECT_EQ(RedeemLayer::DollarToast(), c.toast);
  }
}

TEST_F(CashoutWorld, MeetingEveryStageOfTheCashBalanceIsToldPlainlyThatItCannotBeCashedOutYet) {
  PlayerInfo::SetUserLoginDays(12);
  GameManager::SetLevel(51);
  engine::PlayerPrefs::SetInt("total_ads", 5000);
  // Days, bosses and videos are all met, so the balance alone now picks the message: 50 is too
  // little, 150 gets past that check.
  GameManager::SetMoney(50);
  EXPECT_EQ(RedeemLayer::DollarToast(), "Uang tidak cukup, ayo berusaha lebih keras lagi");
  GameManager::SetMoney(150);
  EXPECT_EQ(RedeemLayer::DollarToast(), "Penarikan saldo uang belum tersedia");
}

TEST_F(CashoutWorld, TheTokenLineShowsTheBalanceAndItsRupiahWorth) {
  Gold(12345);
  GameManager::SetMoney(3.5f);
  RedeemLayer* p = OpenPanel();
  EXPECT_EQ(p->text_token2money->text, "\xE2\x89\x88Rp\xC2\xA0" "123");
  EXPECT_EQ(p->text_token->current, 12345);
  EXPECT_EQ(p->text_dollar->text, "3,50");
}

TEST_F(CashoutWorld, LeavingAfterACashOutOnDayTwoShowsTheInterstitialOnce) {
  PlayerInfo::SetUserLoginDays(2);
  RedeemLayer* p = OpenPanel();
  RedeemConfig::SetRedeemSuccess(2);
  h.Step();
  ADManager::request->adType = static_cast<ADType>(0);
  p->OnClickBack();
  EXPECT_FALSE(p->gameObject()->activeSelf());
  EXPECT_EQ(ADManager::request->adType, ADType::Redeem_B_Inter);
  ADManager::request->adType = static_cast<ADType>(0);
  OpenPanel();
  p->OnClickBack();
  EXPECT_EQ(ADManager::request->adType, static_cast<ADType>(0));
}

// The two notice lines take turns across the strip: each enters and leaves wholly, never stands still
// in view, never runs over the other, and is never cut; hiding the screen leaves no line behind.
TEST_F(CashoutWorld, TheNoticeLinesTakeTurnsCleanlyAcrossTheStrip) {
  RedeemLayer* p = OpenPanel();
  engine::Transform* strip = p->transform()->Find("Bg/bottom");
  ASSERT_TRUE(strip && strip->IsRect());
  auto rect = [&](const char* n) { return static_cast<engine::RectTransform*>(strip->Find(n)); };
  engine::test::TickerWatch watch(static_cast<engine::RectTransform*>(strip), {rect("1"), rect("2")});
  EXPECT_FALSE(Text(p, "Bg/bottom/1")->text.empty());
  EXPECT_TRUE(Text(p, "Bg/bottom/2")->text.empty());
  int turns = 0, last = p->index;
  for (int f = 0; f < 60 * 45; ++f) {
    h.Step();
    const std::string fault = watch.Check();
    ASSERT_EQ(fault, "") << "at " << f / 60.0 << " s";
    turns += p->index != last;
    last = p->index;
  }
  EXPECT_GE(turns, 3) << "the lines take turns";
  p->gameObject()->SetActive(false);
  h.Step(2);
  p->gameObject()->SetActive(true);
  for (int f = 0; f < 60 * 5; ++f) {
    h.Step();
    ASSERT_EQ(watch.Check(), "") << "after showing again, at " << f / 60.0 << " s";
  }
}

}  // namespace

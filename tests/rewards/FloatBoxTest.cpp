// The floating box: the content by money band and gold streak, the drift cycle and the 30-a-day cap, the
// offer dialog with a paying, an unpaid and no video, and closing it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "rewards/FloatBoxController.h"
#include "rewards/FloatBoxLayer.h"
#include "rewards/GetRewardLayer.h"
#include "rewards/RewardsFixture.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"

namespace rewardstest {
namespace {

// One case for the content roll: the money and gold streak before it, and the kind of content and
// the streak expected after it. A gold box raises the streak by one (7 becomes 8), and a money box
// sets it back to 0.
struct Band {
  float money;
  int streak;
  bool isMoney;    // what every roll holds
  int streakAfter;
};
// Found by GoogleTest through the argument's namespace, so it has to stay beside Band. Without it
// a failing case would be printed as raw bytes.
void PrintTo(const Band& b, std::ostream* os) { *os << "money " << b.money << ", streak " << b.streak; }
class FloatBoxContentRoll : public RewardsFixture, public ::testing::WithParamInterface<Band> {};

TEST_P(FloatBoxContentRoll, HoldsGoldOrMoneyByTheBandAndTheStreak) {
  const Band& c = GetParam();
  // Twenty rolls, because the content is random and a single one could land in range by luck.
  // Money and streak are set anew each time, since a roll changes the streak and the next would
  // start from another case.
  for (int roll = 0; roll < 20; ++roll) {
    GameManager::SetMoney(c.money);
    GCache::SetFloatBoxTokenTimes(c.streak);
    const FloatBoxContent got = FloatBoxController::CreateOneReward();
    ASSERT_EQ(got.isMoney, c.isMoney) << "roll " << roll;
    EXPECT_EQ(GCache::GetFloatBoxTokenTimes(), c.streakAfter);
    if (got.isMoney) {
      EXPECT_GE(got.amount, 0.5f);
      EXPECT_LE(got.amount, 3.0f);
      // A float can't hold most tenths exactly, so ten times the amount is compared with its
      // nearest whole number: 2.3 gives about 23 and passes, 2.35 gives about 23.5 and fails.
      EXPECT_NEAR(got.amount * 10, std::round(got.amount * 10), 1e-3) << "one decimal";
    } else {
      EXPECT_GE(got.amount, 1500);
      EXPECT_LE(got.amount, 2999);
      EXPECT_EQ(got.amount, std::floor(got.amount));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloatBoxContentRoll,
                         ::testing::Values(Band{0, 0, false, 1},    // no money: always gold
                                           Band{0, 7, false, 8},    // ... whatever the streak
                                           Band{30, 5, true, 0},    // five gold boxes in a row: money
                                           Band{70, 5, true, 0},    // the upper band too
                                           Band{85, 9, false, 10}));  // above 80: always gold

// Helpers for the two halves of the feature: the screen that lets the box drift, and the offer
// dialog opened directly with a chosen content.
class FloatBoxTest : public RewardsFixture {
 protected:
  // Gives null if the object is not there, so callers assert before using it.
  FloatBoxController* Screen() {
    engine::GameObject* go = OnCanvas("FloatBox");
    return go ? go->GetComponent<FloatBoxController>() : nullptr;
  }
  // Init runs before the first step, so the dialog already has its content when that frame is
  // processed.
  FloatBoxLayer* Offer(bool isMoney, float amount) {
    FloatBoxLayer* l = Open<FloatBoxLayer>("FloatBoxLayer");
    if (l) l->Init(isMoney, amount);
    h.Step();
    return l;
  }
  // Raises today's count to n, one box at a time. It can't lower the count, so it belongs at the
  // start of a test or of a day.
  static void PaidToday(int n) {
    while (PlayerInfo::GetFloatBoxTimes() < n) PlayerInfo::AddFloatBoxTimes(1);
  }
};

TEST_F(FloatBoxTest, EveryHalfMinuteTheBoxDriftsForFifteenSeconds) {
  FloatBoxController* c = Screen();
  ASSERT_NE(c, nullptr);
  // The box shows from 30 s to 45 s and again from 75 s. The checks fall at 29.5, 30.5, 45.5 and
  // 75.5 s, half a second to one side of each change.
  h.StepSeconds(29.5);
  EXPECT_FALSE(c->BoxShown());
  h.StepSeconds(1);
  EXPECT_TRUE(c->BoxShown());
  EXPECT_TRUE(Sent("floatbox"));
  h.StepSeconds(15);
  EXPECT_FALSE(c->BoxShown());
  h.StepSeconds(30);
  EXPECT_TRUE(c->BoxShown()) << "the cycle goes on";
  EXPECT_EQ(Count("floatbox"), 2);
}

TEST_F(FloatBoxTest, TappingTheBoxOpensTheOfferAndTheHiddenBoxFinishesItsDrift) {
  FloatBoxController* c = Screen();
  ASSERT_NE(c, nullptr);
  h.StepSeconds(31);
  ASSERT_TRUE(c->BoxShown());
  Click(c->gameObject(), "Box");
  h.Step();
  EXPECT_FALSE(c->BoxShown());
  EXPECT_TRUE(Sent("floatbox_click"));
  ASSERT_NE(OpenDialog("FloatBoxLayer"), nullptr);
  EXPECT_EQ(GCache::GetFloatBoxTokenTimes(), 1) << "money 0: a gold box, counted in the streak";
  // The box was due to drift until 45 s and the next wait takes 30 s, so it returns at 75 s. That
  // is 31 + 14 + 30, with the frame after the click as margin.
  h.StepSeconds(14 + 30);
  EXPECT_TRUE(c->BoxShown()) << "the next box comes on time";
}

TEST_F(FloatBoxTest, NoBoxIsShownOnceThirtyWerePaidToday) {
  PaidToday(30);
  FloatBoxController* c = Screen();
  ASSERT_NE(c, nullptr);
  // Long enough for two full cycles of 45 s, so the box is held back each time and not just once.
  h.StepSeconds(120);
  EXPECT_FALSE(c->BoxShown());
  EXPECT_FALSE(Sent("floatbox"));
  // The next day the boxes come back (a new screen starts the cycle).
  NextDay();
  // Switching the object off and on starts the cycle afresh, and 31 s then passes the first 30 s
  // wait.
  c->gameObject()->SetActive(false);
  c->gameObject()->SetActive(true);
  h.StepSeconds(31);
  EXPECT_TRUE(c->BoxShown());
}

TEST_F(FloatBoxTest, ThePaidVideoCountsTheBoxAndPaysThroughTheRewardDialog) {
  VideosPay();
  TopBar();
  GameManager::SetGold(100);
  // Four boxes paid leave 30 - 4 = 26, the number on the button. The video then makes it five.
  PaidToday(4);
  FloatBoxLayer* l = Offer(false, 2150);
  ASSERT_NE(l, nullptr);
  engine::GameObject* d = l->gameObject();
  // The dot separates thousands, so this is 2150 and not a fraction.
  EXPECT_EQ(Text(d, "Bg/text_amount"), "+2.150");
  EXPECT_EQ(Text(d, "Bg/text_title"), "Koin Gratis");
  EXPECT_EQ(Text(d, "Bg/text_desc"), "Tonton video pendek untuk mendapat 2.150 koin!");
  EXPECT_EQ(Text(d, "Bg/btn_ad/Text"), "Tonton video (26/30)");
  EXPECT_TRUE(Shown(d, "Bg/icon_token"));
  EXPECT_FALSE(Shown(d, "Bg/icon_money"));
  Click(d, "Bg/btn_ad");
  h.Step();
  EXPECT_EQ(PlayerInfo::GetFloatBoxTimes(), 5);
  EXPECT_TRUE(Sent("floatbox_Token_ad_watch"));
  EXPECT_EQ(OpenDialog("FloatBoxLayer"), nullptr);
  engine::GameObject* reward = OpenDialog("GetRewardLayer");
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(Text(reward, "Bg/text_amount"), "+2.150");
  Click(reward, "Bg/btn_cool");
  // The gold is read only after a pause that gives the reward dialog time to pay: 100 + 2150 =
  // 2250.
  h.StepSeconds(1.5);
  EXPECT_EQ(GameManager::Gold(), 2250);
}

TEST_F(FloatBoxTest, AMoneyOfferShowsTheCashTexts) {
  FloatBoxLayer* l = Offer(true, 1.5f);
  ASSERT_NE(l, nullptr);
  engine::GameObject* d = l->gameObject();
  // Money is written with a decimal comma, the opposite of the dot in the gold amounts.
  EXPECT_EQ(Text(d, "Bg/text_amount"), "+1,5");
  EXPECT_EQ(Text(d, "Bg/text_title"), "Uang Gratis");
  EXPECT_TRUE(Shown(d, "Bg/icon_money"));
  EXPECT_FALSE(Shown(d, "Bg/icon_token"));
}

// Runs once for money and once for gold, as each kind has its own ad placement.
class FloatBoxUnpaid : public FloatBoxTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FloatBoxUnpaid, AVideoThatDoesNotPayKeepsTheOffer) {
  VideosDoNotPay();
  const bool isMoney = GetParam();  // FLOATBOX_Dollar or FLOATBOX_Token
  FloatBoxLayer* l = Offer(isMoney, isMoney ? 2.5f : 1800.0f);
  ASSERT_NE(l, nullptr);
  const std::string shown = Text(l->gameObject(), "Bg/text_amount");
  Click(l->gameObject(), "Bg/btn_ad");
  h.StepSeconds(1);
  // Compares the object itself, so a dialog that was closed and opened again would not pass. The
  // amount must also be unchanged, which rules out a new roll.
  EXPECT_EQ(OpenDialog("FloatBoxLayer"), l->gameObject());
  EXPECT_EQ(Text(l->gameObject(), "Bg/text_amount"), shown);
  EXPECT_EQ(Text(l->gameObject(), "Bg/btn_ad/Text"), "Tonton video (30/30)");
  EXPECT_EQ(PlayerInfo::GetFloatBoxTimes(), 0);
  EXPECT_EQ(OpenDialog("GetRewardLayer"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Placements, FloatBoxUnpaid, ::testing::Values(true, false));

TEST_F(FloatBoxTest, WithTodaysBoxesUsedUpTheOfferHasNoVideo) {
  VideosPay();
  PaidToday(30);
  FloatBoxLayer* l = Offer(false, 2000);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Text(l->gameObject(), "Bg/btn_ad/Text"), "Tonton video (0/30)");
  // Calls the handler directly, so the limit is tested in the handler itself, whatever state the
  // button is in. Videos would pay here, so the unchanged count shows that the handler stopped
  // first.
  l->OnClickAd();
  h.Step();
  EXPECT_EQ(PlayerInfo::GetFloatBoxTimes(), 30);
  EXPECT_EQ(OpenDialog("GetRewardLayer"), nullptr);
}

TEST_F(FloatBoxTest, ClosingPaysNothingButTheTapStillCountsTowardTheStreak) {
  FloatBoxController* c = Screen();
  ASSERT_NE(c, nullptr);
  h.StepSeconds(31);
  c->OnClickBox();
  h.Step();
  engine::GameObject* d = OpenDialog("FloatBoxLayer");
  ASSERT_NE(d, nullptr);
  Click(d, "Bg/btn_later");
  h.Step();
  EXPECT_EQ(OpenDialog("FloatBoxLayer"), nullptr);
  EXPECT_EQ(PlayerInfo::GetFloatBoxTimes(), 0);
  // The streak is counted when the tap rolls the content (money 0 gives gold), before the player
  // decides, so closing does not take it back.
  EXPECT_EQ(GCache::GetFloatBoxTokenTimes(), 1);
}

}  // namespace
}  // namespace rewardstest

// The online reward box: the roll and its fragment caps, the countdown per box, group A, the free and the
// video claim, the twenty-a-day limit, and a video that does not pay.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "backend/ABTestManager.h"
#include "rewards/OnlineBoxController.h"
#include "rewards/OnlineRewardLayer.h"
#include "rewards/RewardsFixture.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"

namespace rewardstest {
namespace {

// Draws handed out in order; records each range asked for.
struct Draws {
  std::vector<int> values;
  std::vector<std::pair<int, int>> asked;
  size_t next = 0;
  int operator()(int lo, int hi) {
    asked.emplace_back(lo, hi);
    return next < values.size() ? values[next++] : lo;
  }
};

struct Roll {
  int d, t;
  std::vector<int> draws;
  int sp, gold;
  std::pair<int, int> goldRange;
};
void PrintTo(const Roll& r, std::ostream* os) { *os << "d=" << r.d << " t=" << r.t; }
class OnlineBoxRoll : public ::testing::TestWithParam<Roll> {};

TEST_P(OnlineBoxRoll, FragmentsWithinTheCapsAndGoldByWhetherThereAreAny) {
  const Roll& c = GetParam();
  Draws draws{c.draws};
  auto fn = [&draws](int lo, int hi) { return draws(lo, hi); };
  const OnlineBoxReward r = OnlineBoxController::RollReward(c.d, c.t, fn);
  EXPECT_EQ(r.sp, c.sp);
  EXPECT_EQ(r.gold, c.gold);
  ASSERT_FALSE(draws.asked.empty());
  EXPECT_EQ(draws.asked.back(), c.goldRange);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineBoxRoll,
    ::testing::Values(Roll{0, 0, {7, 6}, 7, 600, {5, 10}},         // first box of a fresh day
                      Roll{47, 100, {8, 9}, 3, 900, {5, 10}},      // the daily cap of 50 cuts 8 to 3
                      Roll{10, 370, {6, 5}, 2, 500, {5, 10}},      // the lifetime cap of 372 cuts 6 to 2
                      Roll{0, 372, {73}, 0, 7300, {50, 100}},      // lifetime cap reached: much gold
                      Roll{50, 200, {100}, 0, 10000, {50, 100}}));  // daily cap reached

class OnlineBoxTest : public RewardsFixture {
 protected:
  void Group(const char* g) {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), g);
  }
  OnlineBoxController* Box() { return OnlineBoxController::Instance(); }
  OnlineRewardLayer* Dialog() {
    engine::GameObject* go = OpenDialog("OnlineRewardLayer");
    return go ? go->GetComponent<OnlineRewardLayer>() : nullptr;
  }
  // Waits out the current countdown and opens the box as the menus do.
  OnlineRewardLayer* WaitAndOpen() {
    h.StepSeconds(Box()->leftTime + 0.5);
    EXPECT_EQ(Box()->leftTime, 0);
    Box()->GetOneReward();
    h.Step();
    return Dialog();
  }
};

TEST_F(OnlineBoxTest, GroupANeverStartsTheCountdown) {
  Group("A");
  EventCount ticks;
  EventCenter::Get().Add(EventConst::UpdateOnlineBox, &ticks, &EventCount::Hit);
  Box()->Init();
  h.StepSeconds(5);
  EXPECT_EQ(Box()->leftTime, 0);
  EXPECT_EQ(Box()->currentMax, 0);
  EXPECT_EQ(ticks.n, 0);
}

TEST_F(OnlineBoxTest, BoxKOfTheDayWaitsKTimesThirtySecondsTickingEverySecond) {
  Group("B");
  EventCount ticks;
  EventCenter::Get().Add(EventConst::UpdateOnlineBox, &ticks, &EventCount::Hit);
  Box()->Init();
  h.Step();
  EXPECT_EQ(Box()->currentMax, 30);
  EXPECT_EQ(Box()->leftTime, 29) << "the first tick comes at once";
  h.StepSeconds(10);
  EXPECT_EQ(Box()->leftTime, 19);
  EXPECT_GE(ticks.n, 11);
  h.StepSeconds(40);
  EXPECT_EQ(Box()->leftTime, 0) << "not below zero";
  const int before = ticks.n;
  h.StepSeconds(3);
  EXPECT_GE(ticks.n, before + 2) << "the tick goes on at zero";
  // Three boxes opened earlier today: the fourth waits 120 s.
  GCache::AddDailyOnlineBox();
  GCache::AddDailyOnlineBox();
  GCache::AddDailyOnlineBox();
  Box()->ClearReward();
  EXPECT_EQ(Box()->currentMax, 120);
  EXPECT_EQ(Box()->leftTime, 120);
}

TEST_F(OnlineBoxTest, TheFreeClaimPaysExactlyTenGoldCountsTheBoxAndStartsTheNextCountdown) {
  Group("B");
  TopBar();
  GameManager::SetGold(1000);
  Box()->Init();
  OnlineRewardLayer* d = WaitAndOpen();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Sent("countdown_reward"));
  EXPECT_GT(d->gold, 0);
  EXPECT_EQ(Text(d->gameObject(), "Bg/reward/gold/text_amount"), "+" + std::to_string(d->gold));
  Click(d->gameObject(), "Bg/btn_get");
  h.StepSeconds(1.5);
  EXPECT_EQ(GameManager::Gold(), 1010);
  EXPECT_EQ(GCache::FragmentCount(), 0);
  EXPECT_EQ(GCache::DailyOnlineBoxCount(), 1);
  EXPECT_EQ(OpenDialog("OnlineRewardLayer"), nullptr);
  EXPECT_EQ(Box()->gold, -1);
  EXPECT_EQ(Box()->currentMax, 60);
}

TEST_F(OnlineBoxTest, TheVideoClaimPaysTheRolledGoldAndFragments) {
  Group("B");
  TopBar();
  VideosPay();
  GameManager::SetGold(1000);
  Box()->Init();
  OnlineRewardLayer* d = WaitAndOpen();
  ASSERT_NE(d, nullptr);
  const int gold = d->gold, sp = d->sp;
  EXPECT_GE(sp, 5);
  EXPECT_LE(sp, 10);
  EXPECT_GE(gold, 500);
  EXPECT_LE(gold, 1000);
  Click(d->gameObject(), "Bg/btn_cool");
  EXPECT_TRUE(Sent("countdown_reward_ad"));
  h.StepSeconds(1.5);
  EXPECT_EQ(GameManager::Gold(), 1000 + gold);
  EXPECT_EQ(GCache::FragmentCount(), sp);
  EXPECT_EQ(GCache::DailyOnlineBoxReward(), sp);
  EXPECT_EQ(GCache::TotalOnlineBoxReward(), sp);
  EXPECT_EQ(GCache::DailyOnlineBoxCount(), 1);
  EXPECT_EQ(OpenDialog("OnlineRewardLayer"), nullptr);
}

TEST_F(OnlineBoxTest, AVideoThatDoesNotPayKeepsTheDialogAndItsRoll) {
  Group("B");
  VideosDoNotPay();
  Box()->Init();
  OnlineRewardLayer* d = WaitAndOpen();
  ASSERT_NE(d, nullptr);
  const int gold = d->gold, sp = d->sp;
  Click(d->gameObject(), "Bg/btn_cool");
  h.StepSeconds(1);
  ASSERT_EQ(Dialog(), d);
  EXPECT_EQ(GCache::DailyOnlineBoxCount(), 0);
  // Opened again, the same roll is offered.
  Box()->GetOneReward();
  EXPECT_EQ(Dialog()->gold, gold);
  EXPECT_EQ(Dialog()->sp, sp);
}

TEST_F(OnlineBoxTest, AfterTwentyBoxesTheBoxIsDoneForTheDay) {
  Group("B");
  Box()->Init();
  for (int i = 0; i < 19; ++i) GCache::AddDailyOnlineBox();
  Box()->ClearReward();
  EXPECT_TRUE(Box()->IsEnable());
  EXPECT_EQ(Box()->currentMax, 600) << "the twentieth waits ten minutes";
  OnlineRewardLayer* d = WaitAndOpen();
  ASSERT_NE(d, nullptr);
  Click(d->gameObject(), "Bg/btn_get");
  EXPECT_FALSE(Box()->IsEnable());
  // The day changing while the game runs brings the boxes back, as the next launch would.
  NextDay();
  h.StepSeconds(2);
  EXPECT_TRUE(Box()->IsEnable());
  EXPECT_EQ(Box()->currentMax, 30);
  Box()->Init();
  EXPECT_TRUE(Box()->IsEnable());
  EXPECT_EQ(Box()->currentMax, 30);
}

TEST_F(OnlineBoxTest, TheCountdownRunsOutAndTheReadyBoxOpensItsDialog) {
  Group("B");
  OnlineBoxController* c = Box();
  c->Setup();
  c->Init();
  h.Step();
  EXPECT_EQ(c->leftTime, 29);
  EXPECT_EQ(c->currentMax, 30);
  EXPECT_TRUE(c->IsEnable());
  h.StepSeconds(30);
  EXPECT_EQ(c->leftTime, 0);
  c->GetOneReward();
  EXPECT_NE(OpenDialog("OnlineRewardLayer"), nullptr);
}

}  // namespace
}  // namespace rewardstest

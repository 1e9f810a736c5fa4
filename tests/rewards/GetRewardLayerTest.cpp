// The reward dialog: what it shows, paying exactly once through the flight, and the callback after it.
#include <gtest/gtest.h>

#include <ostream>

#include "rewards/GetRewardLayer.h"
#include "rewards/RewardsFixture.h"
#include "state/GameManager.h"
#include "state/Wallet.h"

namespace rewardstest {
namespace {

class GetRewardLayerTest : public RewardsFixture {
 protected:
  GetRewardLayerTest() {
    GameManager::SetGold(1000);
    GameManager::SetMoney(1.0f);
  }
  GetRewardLayer* OpenWith(bool isMoney, float amount, std::function<void()> action = {}) {
    // The opener owes the reward first, as the floating box and the spin box do.
    const Currency c = isMoney ? Currency::Cash : Currency::Gold;
    const std::string name = "test_reward_" + std::to_string(++opened);
    Wallet::Owe(name, {{c, *Wallet::Units(c, amount)}}, "test");
    GetRewardLayer* l = Open<GetRewardLayer>("GetRewardLayer");
    if (l) l->Init(isMoney, amount, std::move(action), name);
    h.Step();
    return l;
  }
  int opened = 0;
};

struct Paid {
  bool isMoney;
  float amount;
  const char* shown;
  int gold;     // gold after the flight (from 1000)
  float money;  // money after the flight (from 1.0)
};
// GoogleTest finds this by argument-dependent lookup and prints a failing case as, say, "gold
// 3500" instead of raw bytes.
void PrintTo(const Paid& c, std::ostream* os) { *os << (c.isMoney ? "money " : "gold ") << c.amount; }
class GetRewardPays : public GetRewardLayerTest, public ::testing::WithParamInterface<Paid> {};

TEST_P(GetRewardPays, ShowsTheAmountAndPaysItWhenTheFirstIconLands) {
  const Paid& c = GetParam();
  BalancePanel* bar = TopBar();
  GetRewardLayer* l = OpenWith(c.isMoney, c.amount);
  ASSERT_NE(l, nullptr);
  engine::GameObject* dialog = l->gameObject();
  EXPECT_EQ(Text(dialog, "Bg/text_amount"), c.shown);
  EXPECT_EQ(Shown(dialog, "Bg/icon_money"), c.isMoney);
  EXPECT_EQ(Shown(dialog, "Bg/icon_token"), !c.isMoney);

  Click(dialog, "Bg/btn_cool");
  EXPECT_GE(bar->FlyingCount(), 5);
  EXPECT_LE(bar->FlyingCount(), 12);
  EXPECT_EQ(GameManager::Gold(), 1000) << "nothing is paid before an icon lands";
  h.Step();
  // Looked up by name, not through l or dialog, because the object may already be destroyed after
  // the step.
  EXPECT_EQ(OpenDialog("GetRewardLayer"), nullptr) << "the dialog goes at once";
  h.StepSeconds(1.2);
  EXPECT_EQ(bar->FlyingCount(), 0);
  EXPECT_EQ(GameManager::Gold(), c.gold);
  EXPECT_FLOAT_EQ(GameManager::Money(), c.money);
}

// The point groups thousands and the comma marks decimals. Each row also expects the other balance
// unchanged, so paying the wrong currency fails.
INSTANTIATE_TEST_SUITE_P(Cases, GetRewardPays,
                         ::testing::Values(Paid{false, 3500.0f, "+3.500", 4500, 1.0f},
                                           Paid{true, 2.5f, "+2,5", 1000, 3.5f}));

TEST_F(GetRewardLayerTest, BothButtonsAndRepeatedTapsPayOnceAndRunTheCallbackOnceAfterThePayout) {
  TopBar();
  int calls = 0;
  int goldSeenByCallback = -1;
  GetRewardLayer* l = OpenWith(false, 3500.0f, [&] {
    ++calls;
    goldSeenByCallback = GameManager::Gold();
  });
  ASSERT_NE(l, nullptr);
  engine::GameObject* dialog = l->gameObject();
  Click(dialog, "Bg/btn_cool");
  // No frame passes between the three taps, so the dialog still exists for each. A second payout
  // would make 8000 gold, not 4500.
  Click(dialog, "Bg/btn_cool");
  Click(dialog, "Bg/btn_close");
  EXPECT_EQ(calls, 0);
  h.StepSeconds(1.5);
  EXPECT_EQ(GameManager::Gold(), 4500);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(goldSeenByCallback, 4500) << "the callback runs after the balance rose";
}

TEST_F(GetRewardLayerTest, TheCloseButtonCollectsToo) {
  TopBar();
  GetRewardLayer* l = OpenWith(true, 0.5f);
  ASSERT_NE(l, nullptr);
  Click(l->gameObject(), "Bg/btn_close");
  h.StepSeconds(1.5);
  EXPECT_FLOAT_EQ(GameManager::Money(), 1.5f);
}

TEST_F(GetRewardLayerTest, KindAmountAndCallbackAreTakenWhenTheFlightStarts) {
  TopBar();
  int first = 0, second = 0;
  GetRewardLayer* l = OpenWith(false, 2000.0f, [&] { ++first; });
  ASSERT_NE(l, nullptr);
  Click(l->gameObject(), "Bg/btn_cool");
  // A new offer asked for in the same frame is a new dialog; what flies stays the first one's.
  GetRewardLayer* next = OpenWith(true, 1.0f, [&] { ++second; });
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, l);
  h.StepSeconds(1.5);
  EXPECT_EQ(GameManager::Gold(), 3000);
  EXPECT_FLOAT_EQ(GameManager::Money(), 1.0f) << "the second dialog was not collected";
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

// No step follows the tap, so payout and callback must both happen inside the click itself.
TEST_F(GetRewardLayerTest, WithoutATopBarTheRewardStillLands) {
  int calls = 0;
  GetRewardLayer* l = OpenWith(false, 3500.0f, [&] { ++calls; });
  ASSERT_NE(l, nullptr);
  Click(l->gameObject(), "Bg/btn_cool");
  EXPECT_EQ(GameManager::Gold(), 4500);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace rewardstest

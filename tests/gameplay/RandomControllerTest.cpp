// The kinds of the rewards a target carries: money pickups thin out as the player's cash grows.
#include "engine/store/PlayerPrefs.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/GameObject.h"
#include "gameplay/RandomController.h"
#include "harness/Harness.h"
#include "state/G_Configs.h"
#include "state/PlayerInfo.h"

namespace {

// The sample size feeds the tolerance below: at an expected share of 0.49, five standard
// deviations over 3000 draws come to about 0.046.
constexpr int kDraws = 3000;

// Share of draws in which item i (1-based, 1..5) is money, for a balance of `money`.
std::array<double, 6> MoneyShare(RandomController* rc, float money) {
  engine::PlayerPrefs::SetFloat("Player_Money", money);
  std::array<double, 6> share{};
  for (int n = 0; n < kDraws; ++n) {
    const std::vector<RewardItem> items = rc->GenerateReward(5);
    EXPECT_EQ(items.size(), 5u);
    for (int i = 0; i < 5; ++i) share[i + 1] += items[i].type == kRewardMoney;
  }
  for (double& s : share) s /= kDraws;
  return share;
}

class RandomControllerTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
  // Members are built in declaration order, so the harness and its world exist before this
  // controller is created.
  RandomController* rc = engine::GameObject::Create("RC")->AddComponent<RandomController>();
};

TEST_F(RandomControllerTest, MoneyOddsByCashBandAndItemPosition) {
  struct Case {
    float money;
    std::array<double, 6> expected;  // index 1..5
  };
  // The balances straddle the band edges: 50 and 75 both fall in the second band, 75.005 opens the
  // third, and from 79.995 on no item is money. In the third band item 4 is certain to be money
  // although items 2 and 3 rarely are, so the odds do not simply fall with position.
  const Case cases[] = {
      {30, {0, 1.0, 0.49, 0.24, 0.124, 0}},
      {49.99f, {0, 1.0, 0.49, 0.24, 0.124, 0}},
      {50, {0, 0.49, 0.124, 0.031, 0.0018, 0}},
      {75, {0, 0.49, 0.124, 0.031, 0.0018, 0}},
      {75.005f, {0, 0.24, 0.0623, 0.0155, 1.0, 0}},
      {79.99f, {0, 0.24, 0.0623, 0.0155, 1.0, 0}},
      {79.995f, {0, 0, 0, 0, 0, 0}},
      {500, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    const std::array<double, 6> got = MoneyShare(rc, k.money);
    for (int i = 1; i <= 5; ++i) {
      // Five standard deviations of a share over kDraws draws, and never below a hair.
      const double p = k.expected[i];
      // The floor matters where p is 0 or 1, since the deviation is then zero; 0.004 allows for
      // fewer than 12 stray draws in 3000.
      const double tol = std::max(5 * std::sqrt(p * (1 - p) / kDraws), 0.004);
      EXPECT_NEAR(got[i], p, tol) << "cash " << k.money << ", item " << i;
    }
  }
}

TEST_F(RandomControllerTest, ExactlyTheCountAskedWithTheirValues) {
  engine::PlayerPrefs::SetFloat("Player_Money", 10);
  for (int count : {0, 1, 3, 8}) {
    const std::vector<RewardItem> items = rc->GenerateReward(count);
    ASSERT_EQ(items.size(), static_cast<size_t>(count));
    for (const RewardItem& it : items) {
      if (it.type == kRewardMoney) {
        EXPECT_FLOAT_EQ(it.value, G_Configs::Money);
      } else {
        EXPECT_EQ(it.type, kRewardGold);
        EXPECT_GE(it.value, G_Configs::GoldMin);
        EXPECT_LE(it.value, G_Configs::GoldMax);
        EXPECT_EQ(it.value, std::floor(it.value)) << "whole coins";
      }
    }
  }
}

TEST_F(RandomControllerTest, FirstControllerIsTheInstance) {
  EXPECT_EQ(RandomController::instance.Get(), rc);
  auto* second = engine::GameObject::Create("RC2")->AddComponent<RandomController>();
  EXPECT_EQ(RandomController::instance.Get(), rc);
  // The second controller is still alive after the first is destroyed, yet it does not take over:
  // the instance reads as empty.
  engine::Destroy(rc->gameObject());
  h.Step();
  EXPECT_FALSE(RandomController::instance);
  (void)second;
}

}  // namespace

// A reward commits with the allowance it spends: the online box's video claim and the floating box's
// paid video, killed at each store write in turn, leave the store as before the claim (allowance and
// balances untouched, nothing owed) or after it (allowance spent, the reward owed or paid); a reward left
// owed is paid once at the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/store/PlayerPrefs.h"
#include "harness/KillAtEveryWrite.h"
#include "rewards/FloatBoxLayer.h"
#include "rewards/OnlineRewardLayer.h"
#include "rewards/RewardsFixture.h"
#include "state/GCache.h"
#include "state/PlayerInfo.h"
#include "state/Wallet.h"

namespace rewardstest {
namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

class RewardCommitTest : public RewardsFixture {
 protected:
  RewardCommitTest() {
    std::string tmpl = (fs::temp_directory_path() / "vostrel-reward-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
  }
  ~RewardCommitTest() override {
    PlayerPrefs::SetWriteProbeForTests(nullptr);
    PlayerPrefs::OpenInMemory();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Store() {
    const std::string path = dir_ + "/prefs.db";
    PlayerPrefs::Open(path);
    return path;
  }
  // Gold, cash in thousandths and fragments, with what is still owed of each.
  struct Value {
    int64_t gold, cash, fragments;
  };
  static Value Held() {
    Value v{Wallet::Balance(Currency::Gold), Wallet::Balance(Currency::Cash), Wallet::Balance(Currency::Fragment)};
    for (const auto& name : Wallet::OwedNames())
      for (const OwedCredit& k : Wallet::Owed(name))
        (k.currency == Currency::Gold ? v.gold : k.currency == Currency::Cash ? v.cash : v.fragments) += k.units;
    return v;
  }
  std::string dir_;
};

TEST_F(RewardCommitTest, TheOnlineBoxVideoClaimSpendsTheBoxAndOwesItsRewardInOneCommit) {
  const std::string path = Store();
  const Value before = Held();
  OnlineRewardLayer* l = Open<OnlineRewardLayer>("OnlineRewardLayer");
  ASSERT_NE(l, nullptr);
  l->Init(900, 9);
  h.Step();
  const auto run = engine::test::KillAtEveryWrite(
      path, nullptr, [l] { l->OnRewardVideoClose(); },
      [&](bool finished) {
        const Value now = Held();
        const int boxes = GCache::DailyOnlineBoxCount();
        if (boxes == 0) {
          EXPECT_EQ(now.gold, before.gold);
          EXPECT_EQ(now.fragments, before.fragments);
          EXPECT_EQ(GCache::TotalOnlineBoxReward(), 0);
          EXPECT_FALSE(finished);
        } else {
          EXPECT_EQ(boxes, 1);
          EXPECT_EQ(now.gold, before.gold + 900) << "paid or owed, exactly once";
          EXPECT_EQ(now.fragments, before.fragments + 9);
          EXPECT_EQ(GCache::TotalOnlineBoxReward(), 9);
        }
      });
  EXPECT_GE(run.killPoints, 5);

  // Without a top bar the flights land at once: the finished child paid both and left nothing owed, so
  // the next start pays nothing more.
  PlayerPrefs::Open(path);
  EXPECT_TRUE(Wallet::OwedNames().empty());
  EXPECT_EQ(Wallet::PayAllOwed(), 0);
  EXPECT_EQ(Wallet::Gold(), before.gold + 900);
  EXPECT_EQ(GCache::FragmentCount(), before.fragments + 9);
}

TEST_F(RewardCommitTest, TheFloatingBoxSpendsTheDaysBoxAndOwesItsCashBeforeItsDialogOpens) {
  const std::string path = Store();
  const Value before = Held();
  FloatBoxLayer* l = Open<FloatBoxLayer>("FloatBoxLayer");
  ASSERT_NE(l, nullptr);
  l->Init(true, 1.6f);
  h.Step();
  const auto run = engine::test::KillAtEveryWrite(
      path, nullptr, [l] { l->OnRewardClose(); },
      [&](bool) {
        const Value now = Held();
        if (PlayerInfo::GetFloatBoxTimes() == 0) EXPECT_EQ(now.cash, before.cash);
        else EXPECT_EQ(now.cash, before.cash + 1600);
        EXPECT_LE(PlayerInfo::GetFloatBoxTimes(), 1);
      });
  EXPECT_GE(run.killPoints, 3);
}

}  // namespace
}  // namespace rewardstest

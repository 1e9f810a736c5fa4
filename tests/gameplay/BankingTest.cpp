// Banking a level's box into the balances: one commit (a process killed at any write leaves the balances
// as before or after the payout, never half of it), and sums that saturate instead of wrapping.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <limits>
#include <filesystem>
#include <string>

#include "engine/store/PlayerPrefs.h"
#include "gameplay/BalanceBox.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// The four stored values that one payout changes. Equality is exact, so a balance that moved
// without its total counts as a different state.
struct Balances {
  int gold, totalGold;
  float money, totalMoney;
  bool operator==(const Balances& o) const {
    return gold == o.gold && totalGold == o.totalGold && money == o.money && totalMoney == o.totalMoney;
  }
};
Balances Read() {
  return {PlayerInfo::PlayerGold(), PlayerInfo::PlayerTotalGold(), PlayerInfo::PlayerMoney(),
          PlayerInfo::PlayerTotalMoney()};
}
std::string Show(const Balances& b) {
  return std::to_string(b.gold) + "/" + std::to_string(b.totalGold) + "/" + std::to_string(b.money) + "/" +
         std::to_string(b.totalMoney);
}

// Gives each test its own directory, so the file-backed store starts empty and a killed child
// leaves nothing for the next test.
class Banking : public ::testing::Test {
 protected:
  void SetUp() override {
    GameHooks::ClearAll();
    std::string tmpl = (fs::temp_directory_path() / "vostrel-bank-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/prefs.db";
  }
  void TearDown() override {
    // The probe goes first so that closing cannot call into a test's lambda, and the store is
    // closed before its directory is removed.
    PlayerPrefs::SetWriteProbeForTests(nullptr);
    PlayerPrefs::Close();
    BalanceBox::ClearBalance();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_, path_;
};

TEST_F(Banking, AKillAtAnyWriteLeavesTheBalancesBeforeOrAfterThePayout) {
  PlayerPrefs::Open(path_);
  GameManager::SetGold(1000);
  GameManager::SetMoney(1.5f);
  const Balances before = Read();
  // Closed before the fork, so parent and child never share an open store; each opens the file for
  // itself.
  PlayerPrefs::Close();

  int killedAt = 0;
  bool finished = false;
  // Each round kills the child one write later than the round before, until a child outlives its
  // payout. The bound of 40 only stops a loop that would never finish.
  for (int n = 1; n < 40 && !finished; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PlayerPrefs::Open(path_);
      BalanceBox::inBoxGolds(120);
      BalanceBox::inboxMoneys(0.25f);
      int writes = 0;
      PlayerPrefs::SetWriteProbeForTests([&writes, n] {
        // SIGKILL cannot be caught, so no destructor or rollback code runs in the child, as when
        // the system kills a game.
        if (++writes == n) raise(SIGKILL);
      });
      BalanceBox::GetBalance(2);
      // Leaves without the exit handlers of the test process that the child was copied from.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A normal exit means the payout needed fewer than n writes, so this round must show the full
    // result.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      finished = true;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      ++killedAt;
    }
    PlayerPrefs::Open(path_);
    const Balances now = Read();
    // 1000 + 120 x 2 = 1240 gold and 1.5 + 0.25 x 2 = 2.0 money; the totals grow by the same 240
    // and 0.5.
    const Balances after{1240, before.totalGold + 240, 2.0f, before.totalMoney + 0.5f};
    if (finished) EXPECT_EQ(Show(now), Show(after));
    EXPECT_TRUE(now == before || now == after) << Show(now);
    PlayerPrefs::Close();
    // Every run starts from the state before the payout.
    if (!(now == before)) {
      PlayerPrefs::Open(path_);
      PlayerPrefs::SetInt("Player_Gold", before.gold);
      PlayerPrefs::SetInt("Player_Total_Gold", before.totalGold);
      PlayerPrefs::SetFloat("Player_Money", before.money);
      PlayerPrefs::SetFloat("Player_Total_Money", before.totalMoney);
      PlayerPrefs::Close();
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(killedAt, 4) << "each of the four keys and the commit was a kill point";
}

TEST_F(Banking, SumsPastTheStoredRangeSaturate) {
  PlayerPrefs::OpenInMemory();
  struct Case {
    int gold, totalGold, inBox, mul;
    int expectGold, expectTotal;
  };
  // The second row would reach 2000000000 + 200000000, past the int limit of 2147483647, so it
  // stops there. The last row, 5 + 10 = 15, shows that ordinary sums are not clamped.
  for (const Case& c : {Case{INT_MAX - 10, INT_MAX - 10, 100, 2, INT_MAX, INT_MAX},
                        Case{2000000000, 2147483000, 100000000, 2, 2147483647, 2147483647},
                        Case{5, 5, 10, 1, 15, 15}}) {
    PlayerPrefs::SetInt("Player_Gold", c.gold);
    PlayerPrefs::SetInt("Player_Total_Gold", c.totalGold);
    BalanceBox::inBoxGolds(c.inBox);
    BalanceBox::GetBalance(c.mul);
    EXPECT_EQ(GameManager::Gold(), c.expectGold) << c.gold;
    EXPECT_EQ(PlayerInfo::PlayerTotalGold(), c.expectTotal) << c.gold;
  }
}

TEST_F(Banking, NonFiniteCashNeverReachesTheBalance) {
  PlayerPrefs::OpenInMemory();
  GameManager::SetMoney(1.25f);
  // Two ways in are tried: NaN through the box and infinity through the setter. Both must leave
  // the balance at 1.25.
  BalanceBox::inboxMoneys(std::nanf(""));
  BalanceBox::GetBalance(1);
  GameManager::SetMoney(std::numeric_limits<float>::infinity());
  EXPECT_EQ(GameManager::Money(), 1.25f);
  EXPECT_TRUE(std::isfinite(PlayerInfo::PlayerTotalMoney()));
}

}  // namespace

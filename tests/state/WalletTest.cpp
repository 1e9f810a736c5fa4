// Wallet: the rounding rule of each currency, saturation at the stored range, lifetime totals (refunds
// are not earnings) and their milestones, one balance event per commit, the book, owed rewards, and a
// commit of several movements plus an allowance that a kill at any write leaves whole or untouched.
#include "state/Wallet.h"

#include <climits>
#include <cmath>
#include <filesystem>

#include "engine/store/PlayerPrefs.h"
#include "foundation/EventConst.h"
#include "harness/KillAtEveryWrite.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "state/StateFixture.h"

using engine::PlayerPrefs;
using statetest::EventCounter;

namespace {

class WalletTest : public statetest::StateFixture {};

TEST_F(WalletTest, RoundingRulePerCurrency) {
  struct Case {
    Currency c;
    double amount;
    std::optional<int64_t> units;
  } cases[] = {
      {Currency::Gold, 3500, 3500},
      {Currency::Gold, 2999.9998, 3000},   // a float product just under a whole token
      {Currency::Gold, 10.5, 10},          // halves to even
      {Currency::Gold, 11.5, 12},
      {Currency::Gold, 0.4, 0},
      {Currency::Gold, 2147483647.0, 2147483647},
      {Currency::Gold, 2147483648.0, std::nullopt},
      {Currency::Gold, -1, std::nullopt},
      {Currency::Gold, NAN, std::nullopt},
      {Currency::Gold, INFINITY, std::nullopt},
      {Currency::Cash, 1.6f, 1600},        // widened from the float a table holds
      {Currency::Cash, 0.002f, 2},         // the smallest floating-box cash
      {Currency::Cash, 0.005f, 5},
      {Currency::Cash, 0.0005, 0},         // halves to even
      {Currency::Cash, 0.0015, 2},
      {Currency::Cash, 12.34567, 12346},
      {Currency::Cash, -0.01, std::nullopt},
      {Currency::Fragment, 9, 9},
      {Currency::Fragment, 1.5, std::nullopt},
      {Currency::Energy, 2, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Wallet::Units(c.c, c.amount), c.units) << Wallet::Name(c.c) << " " << c.amount;
}

TEST_F(WalletTest, CashIsStoredAsTheFloatItWasAndReadToThreeDecimals) {
  PlayerPrefs::SetFloat(Wallet::kCashKey, 12.34567f);
  EXPECT_FLOAT_EQ(Wallet::Cash(), 12.346f);
  EXPECT_TRUE(Wallet::Credit(Currency::Cash, 0.002f, "floating_box"));
  EXPECT_EQ(PlayerPrefs::GetFloat(Wallet::kCashKey), 12.348f);
  EXPECT_FLOAT_EQ(Wallet::Cash(), 12.348f);
  // Sums are made in thousandths: a thousand smallest rewards make exactly 2.
  PlayerPrefs::SetFloat(Wallet::kCashKey, 0);
  for (int i = 0; i < 1000; ++i) Wallet::Credit(Currency::Cash, 0.002f, "floating_box");
  EXPECT_EQ(Wallet::Cash(), 2.0f);
}

TEST_F(WalletTest, CreditsSaturateAtTheStoredRangeAndDebitsNeverGoBelowZero) {
  statetest::LogCapture log;
  PlayerPrefs::SetInt(Wallet::kGoldKey, INT_MAX - 999);  // gold near 2^31, then a wheel reward
  PlayerPrefs::SetInt(Wallet::kGoldTotalKey, INT_MAX - 10);
  EXPECT_FALSE(Wallet::Credit(Currency::Gold, 3500, "wheel"));
  EXPECT_EQ(Wallet::Gold(), INT_MAX);
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), INT_MAX);
  EXPECT_TRUE(log.Has("2501 from wheel not credited"));
  EXPECT_FALSE(Wallet::Credit(Currency::Gold, 1, "wheel"));
  EXPECT_EQ(Wallet::Gold(), INT_MAX);

  PlayerPrefs::SetInt(Wallet::kFragmentKey, 5);
  EXPECT_FALSE(Wallet::DebitUnits(Currency::Fragment, 6, "prize"));
  EXPECT_EQ(Wallet::Fragments(), 5);
  EXPECT_TRUE(Wallet::DebitUnits(Currency::Fragment, 5, "prize"));
  EXPECT_EQ(Wallet::Fragments(), 0);
  EXPECT_FALSE(Wallet::CreditUnits(Currency::Fragment, -3, "prize"));
  EXPECT_FALSE(Wallet::Credit(Currency::Cash, NAN, "x"));
  EXPECT_FALSE(Wallet::Credit(Currency::Gold, 5, ""));  // every movement names its source
  EXPECT_EQ(Wallet::Fragments(), 0);
}

TEST_F(WalletTest, OnlyEarningsCountIntoTheLifetimeTotalsAndTheirMilestones) {
  RecordAnalytics();
  PlayerPrefs::SetInt(Wallet::kGoldKey, 1000);
  PlayerPrefs::SetInt(Wallet::kGoldTotalKey, 499900);
  PlayerPrefs::SetFloat(Wallet::kCashKey, 9.98f);
  PlayerPrefs::SetFloat(Wallet::kCashTotalKey, 9.98f);

  // Refunds and corrections past a milestone fire nothing and leave the lifetime alone.
  EXPECT_TRUE(Wallet::CreditUnits(Currency::Gold, 30000, "cashout:t1", CreditKind::Refund));
  EXPECT_TRUE(Wallet::Credit(Currency::Cash, 3.0, "cashout:t2", CreditKind::Refund));
  EXPECT_TRUE(Wallet::CreditUnits(Currency::Gold, 1000, "debug", CreditKind::Adjust));
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 499900);
  EXPECT_FLOAT_EQ(PlayerInfo::PlayerTotalMoney(), 9.98f);
  EXPECT_TRUE(sent.empty());

  EXPECT_TRUE(Wallet::Credit(Currency::Gold, 200, "level_box"));
  EXPECT_TRUE(Wallet::Credit(Currency::Cash, 0.05, "level_box"));
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 500100);
  EXPECT_FLOAT_EQ(PlayerInfo::PlayerTotalMoney(), 10.03f);
  EXPECT_EQ(sent, (std::vector<std::string>{"AddedGold:500000", "AddedMoney:10"}));

  // A debit never lowers the lifetime.
  EXPECT_TRUE(Wallet::Debit(Currency::Gold, 30000, "cashout:t3"));
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 500100);
  EXPECT_EQ(Wallet::Gold(), 1000 + 30000 + 1000 + 200 - 30000);
}

TEST_F(WalletTest, OneCommitSendsOneBalanceEventAfterItsWrites) {
  EventCounter redeem(EventConst::UpdateRedeem), fragment(EventConst::UpdateFragment);
  std::vector<int> goldLabel;
  GameHooks::topBar->SetGoldTarget = [&](int g) { goldLabel.push_back(g); };
  Wallet::Commit([&] {
    Wallet::Credit(Currency::Gold, 900, "online_box");
    Wallet::CreditUnits(Currency::Fragment, 9, "online_box");
    Wallet::Credit(Currency::Cash, 0.5, "online_box");
    EXPECT_EQ(redeem.n, 0);  // nothing reaches the scene before the commit
    EXPECT_EQ(fragment.n, 0);
  });
  EXPECT_EQ(redeem.n, 1);
  EXPECT_EQ(fragment.n, 1);
  EXPECT_EQ(goldLabel, std::vector<int>{29900 + 900});
  Wallet::Debit(Currency::Gold, 100, "x");  // a movement of its own is its own commit
  EXPECT_EQ(redeem.n, 2);
  EXPECT_FALSE(Wallet::Debit(Currency::Gold, 1e9, "x"));  // refused: nothing to tell
  EXPECT_EQ(redeem.n, 2);
}

TEST_F(WalletTest, TheBookAccountsForEveryBalance) {
  PlayerPrefs::SetInt(Wallet::kGoldKey, 1234);  // a store from before the wallet kept a book
  Wallet::Credit(Currency::Gold, 100, "a");
  Wallet::Debit(Currency::Gold, 30, "b");
  Wallet::CreditUnits(Currency::Gold, 5, "c", CreditKind::Refund);
  PlayerPrefs::SetInt(Wallet::kGoldKey, INT_MAX - 1);
  Wallet::Credit(Currency::Gold, 10, "d");  // saturates: only the one token that went in is booked
  const auto book = Wallet::ReadBook(Currency::Gold);
  ASSERT_TRUE(book);
  EXPECT_EQ(book->base, 1234);
  EXPECT_EQ(book->in, 106);
  EXPECT_EQ(book->out, 30);
  EXPECT_FALSE(Wallet::ReadBook(Currency::Cash));
}

TEST_F(WalletTest, AnOwedRewardIsPaidExactlyOnce) {
  EventCounter fragment(EventConst::UpdateFragment);
  Wallet::Commit([] {
    LocalDataTool::SetInt("daily_onelinebox_x", 1);
    Wallet::Owe("online_box", {{Currency::Fragment, 9}, {Currency::Gold, 900}}, "online_box");
  });
  EXPECT_EQ(Wallet::Owed("online_box"), (std::vector<OwedCredit>{{Currency::Fragment, 9}, {Currency::Gold, 900}}));
  EXPECT_EQ(Wallet::Fragments(), 0);  // owed, not paid
  EXPECT_EQ(fragment.n, 0);
  EXPECT_TRUE(Wallet::PayOwed("online_box", "online_box"));
  EXPECT_FALSE(Wallet::PayOwed("online_box", "online_box"));
  EXPECT_EQ(Wallet::PayAllOwed(), 0);
  EXPECT_EQ(Wallet::Fragments(), 9);
  EXPECT_EQ(Wallet::Gold(), 29900 + 900);
  EXPECT_EQ(fragment.n, 1);

  // Left owed by a game that ended: paid once at the next start. A second owe under the same name pays
  // the first one rather than dropping it.
  Wallet::Owe("wheel_box", {{Currency::Gold, 3500}}, "wheel_box");
  Wallet::Owe("floating_box", {{Currency::Cash, 1600}}, "floating_box");
  Wallet::Owe("floating_box", {{Currency::Cash, 100}}, "floating_box");
  EXPECT_EQ(Wallet::Cash(), 1.6f);
  EXPECT_EQ(Wallet::OwedNames(), (std::vector<std::string>{"floating_box", "wheel_box"}));
  EXPECT_EQ(Wallet::PayAllOwed(), 2);
  EXPECT_EQ(Wallet::PayAllOwed(), 0);
  EXPECT_EQ(Wallet::Gold(), 29900 + 900 + 3500);
  EXPECT_FLOAT_EQ(Wallet::Cash(), 1.7f);
  EXPECT_TRUE(Wallet::OwedNames().empty());

  // A damaged record is never guessed at: it stays and pays nothing.
  statetest::LogCapture log;
  Wallet::Owe("special_level", {{Currency::Gold, 1}}, "special_level");
  PlayerPrefs::SetString("wallet_owed_special_level", "gold:lots");
  EXPECT_EQ(Wallet::PayAllOwed(), 0);
  EXPECT_TRUE(Wallet::HasOwed("special_level"));
  EXPECT_TRUE(log.Has("unreadable"));
}

// Several movements and an allowance in one commit: a process killed at any write of it leaves the
// store as before the commit or after all of it.
TEST(WalletCommit, AKillAtAnyWriteLeavesAllOfTheCommitOrNone) {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "vostrel-wallet-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/prefs.db";
  PlayerPrefs::Open(path);
  PlayerPrefs::SetInt(Wallet::kGoldKey, 1000);
  PlayerPrefs::SetInt("allowance", 3);

  struct State {
    int gold, totalGold, fragments, allowance;
    float cash;
    bool book;
    bool operator==(const State&) const = default;
  };
  auto read = [] {
    return State{Wallet::Gold(), PlayerInfo::PlayerTotalGold(), Wallet::Fragments(), PlayerPrefs::GetInt("allowance"),
                 Wallet::Cash(), Wallet::ReadBook(Currency::Gold).has_value()};
  };
  const State before{1000, 0, 0, 3, 0.0f, false};
  const State after{1900, 900, 9, 4, 1.6f, true};
  const auto run = engine::test::KillAtEveryWrite(
      path, nullptr,
      [] {
        Wallet::Commit([] {
          PlayerPrefs::SetInt("allowance", PlayerPrefs::GetInt("allowance") + 1);
          Wallet::Credit(Currency::Gold, 900, "online_box");
          Wallet::CreditUnits(Currency::Fragment, 9, "online_box");
          Wallet::Credit(Currency::Cash, 1.6f, "online_box");
        });
      },
      [&](bool finished) {
        const State now = read();
        if (finished) EXPECT_TRUE(now == after);
        else EXPECT_TRUE(now == before || now == after);
        EXPECT_EQ(Wallet::Balance(Currency::Gold),
                  Wallet::ReadBook(Currency::Gold) ? Wallet::ReadBook(Currency::Gold)->base +
                                                         Wallet::ReadBook(Currency::Gold)->in -
                                                         Wallet::ReadBook(Currency::Gold)->out
                                                   : 1000);
      });
  EXPECT_GE(run.killPoints, 8);  // every key of the commit and the commit itself
  std::error_code ec;
  fs::remove_all(tmpl, ec);
}

}  // namespace

// The cash-out SDK bridge: the handler's balance moves, the ledger against replayed, out-of-order and
// malformed calls, calls from the SDK's own thread, the pending cash-out and the start-up retries.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "cashout/CashoutTestKit.h"
#include "cashout/RedeemLedger.h"
#include "foundation/GameTools.h"

using namespace cashouttest;

namespace {

// Calls the handler as the cash-out SDK does and then reads the balances, the ledger and the tier
// marks. The fixture starts the bridge on the recording SDK, which keeps the handler it is given.
// Calls made on the main thread are answered at once, while calls from another thread wait for a
// frame to decide them. A threaded test therefore has to step frames until its workers are done
// and join them only then.
class Bridge : public CashoutWorld {
 protected:
  Bridge() {
    AndroidRedeem::InitOvaroRedeem("ABCDEFGH12345678");
    // The recorder receives its handler through init, so it can be fetched only after
    // InitOvaroRedeem.
    handler = sdk->handler;
  }
  // Runs `fn` on a thread of its own, as the SDK does, while the main thread keeps stepping frames.
  // Frames are stepped until it returns (the handler's own time bound ends a wait that never gets
  // an answer), then a few more for what it queued without waiting.
  template <class F>
  void FromSdkThread(F fn) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      fn();
      done = true;
    });
    // Stepping has to come before the join. Joining first would stop the frames that the worker
    // waits for, and its call would end in a timed-out refusal.
    StepWhile([&] { return !done; });
    t.join();
    h.Step(5);
  }
  template <class P>
  void StepWhile(P pending) {
    // The cap ends a wait whose condition never clears. Running into it reports nothing, so the
    // callers' own expectations have to show the failure.
    for (long i = 0; i < 5000000 && pending(); ++i) {
      h.Step();
      std::this_thread::yield();
    }
  }
  std::shared_ptr<CashoutSdkHandler> handler;
};

TEST_F(Bridge, StartUpHandsTheKeyAndAHandlerToTheSdk) {
  // Comparing the whole vector fixes the order, debug flag and mode before init, and also rules
  // out extra calls.
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{"setDebug false", "setMode idr_cash", "init ABCDEFGH12345678"}));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(AndroidRedeem::initKey, "ABCDEFGH12345678");
}

TEST_F(Bridge, TokenDebitsUpToTheWholeBalanceAndNotOneMore) {
  Gold(30000);
  // The comparison includes equality: 30000 of 30000 is paid and leaves 0, while 29999 falls one
  // short and stays untouched.
  EXPECT_TRUE(handler->handlerPay("t1", "token", 30000));
  EXPECT_EQ(GameManager::Gold(), 0);
  Gold(29999);
  EXPECT_FALSE(handler->handlerPay("t2", "token", 30000));
  EXPECT_EQ(GameManager::Gold(), 29999);
}

TEST_F(Bridge, CashDebitsAreComparedAndMadeInWholeCents) {
  GameManager::SetMoney(1.49f);
  // In cents this is 149 against 150, so it is refused. The next debit takes 100 from 149 and
  // leaves 49, which its refund brings back to 149.
  EXPECT_FALSE(handler->handlerPay("c1", "coin", 1.5));
  EXPECT_NEAR(GameManager::Money(), 1.49f, 1e-6);
  EXPECT_TRUE(handler->handlerPay("c2", "coin", 1.0));
  EXPECT_NEAR(GameManager::Money(), 0.49f, 1e-6);
  EXPECT_TRUE(handler->handlerReturn("c2", "coin", 1.0));
  EXPECT_NEAR(GameManager::Money(), 1.49f, 1e-6);
}

TEST_F(Bridge, ARefundOfATokenDebitTruncatesAndIsTakenOnce) {
  Gold(40000);
  // The fraction is dropped, so 30000 is taken and 10000 stays. The refund truncates in the same
  // way and cannot give back more than was taken.
  ASSERT_TRUE(handler->handlerPay("r1", "token", 30000.9));
  EXPECT_EQ(GameManager::Gold(), 10000);
  EXPECT_TRUE(handler->handlerReturn("r1", "token", 30000.9));
  EXPECT_EQ(GameManager::Gold(), 40000);
  EXPECT_TRUE(handler->handlerReturn("r1", "token", 30000));  // the first answer stands
  EXPECT_EQ(GameManager::Gold(), 40000);
}

// One call that has to be refused as a debit and as a refund; `what` labels the row in a failure
// message.
struct BadCall {
  const char* what;
  const char* id;
  const char* currency;
  double amount;
};

TEST_F(Bridge, MalformedDebitsAndRefundsAreRefusedAndChangeNothing) {
  const BadCall calls[] = {
      {"NaN", "b1", "token", std::nan("")},
      {"infinite", "b2", "token", std::numeric_limits<double>::infinity()},
      {"negative", "b3", "token", -500},
      {"zero", "b4", "coin", 0},
      {"less than a token", "b5", "token", 0.5},
      {"less than a cent", "b6", "coin", 0.004},
      {"beyond a 32-bit balance", "b7", "token", 1e12},
      {"unknown currency", "b8", "gems", 10},
      {"empty id", "", "token", 10},
      {"id with a quote", "x' OR '1'='1", "token", 10},
      {"overlong id", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "token", 10},
  };
  // Both balances cover the small amounts in the table, so those rows are refused for their form
  // and not for want of funds.
  Gold(50000);
  GameManager::SetMoney(5);
  for (const BadCall& c : calls) {
    EXPECT_FALSE(handler->handlerPay(c.id, c.currency, c.amount)) << c.what;
    EXPECT_FALSE(handler->handlerReturn(c.id, c.currency, c.amount)) << c.what;
    EXPECT_EQ(GameManager::Gold(), 50000) << c.what;
    EXPECT_FLOAT_EQ(GameManager::Money(), 5.0f) << c.what;
    // A malformed call leaves no ledger entry, unlike a well-formed debit, whose id keeps its
    // first answer.
    EXPECT_FALSE(RedeemLedger::Find(c.id)) << c.what;
  }
}

TEST_F(Bridge, AReplayedDebitGivesItsFirstAnswerAndDebitsOnce) {
  Gold(50000);
  EXPECT_TRUE(handler->handlerPay("p1", "token", 30000));
  EXPECT_TRUE(handler->handlerPay("p1", "token", 30000));
  // The id alone picks the remembered answer: a different amount still hears yes, and the balance
  // stays at 50000 - 30000 = 20000.
  EXPECT_TRUE(handler->handlerPay("p1", "token", 5));
  EXPECT_EQ(GameManager::Gold(), 20000);
  // A debit refused for want of tokens stays refused when replayed after the balance grew.
  EXPECT_FALSE(handler->handlerPay("p2", "token", 30000));
  Gold(90000);
  EXPECT_FALSE(handler->handlerPay("p2", "token", 30000));
  EXPECT_EQ(GameManager::Gold(), 90000);
}

TEST_F(Bridge, RefundsNeedADebitOfTheirIdAndCurrencyUpToItsAmount) {
  Gold(50000);
  EXPECT_FALSE(handler->handlerReturn("early", "token", 30000));  // before its debit
  EXPECT_EQ(GameManager::Gold(), 50000);
  ASSERT_TRUE(handler->handlerPay("early", "token", 30000));      // the debit comes after
  EXPECT_FALSE(handler->handlerReturn("early", "coin", 300));     // other currency
  EXPECT_FALSE(handler->handlerReturn("early", "token", 30001));  // more than the debit
  EXPECT_EQ(GameManager::Gold(), 20000);
  EXPECT_TRUE(handler->handlerReturn("early", "token", 10000));   // part of it
  EXPECT_EQ(GameManager::Gold(), 30000);
  EXPECT_TRUE(handler->handlerReturn("early", "token", 10000));   // its replay: the first answer
  EXPECT_FALSE(handler->handlerReturn("early", "token", 20000));  // a second refund of another amount
  EXPECT_EQ(GameManager::Gold(), 30000);
  Gold(10000);
  EXPECT_FALSE(handler->handlerPay("poor", "token", 30000));
  EXPECT_FALSE(handler->handlerReturn("poor", "token", 30000));   // a refused debit has nothing to refund
  EXPECT_EQ(GameManager::Gold(), 10000);
}

TEST_F(Bridge, TheLedgerEntryAndTheBalanceAreStoredTogether) {
  Gold(50000);
  ASSERT_TRUE(handler->handlerPay("s1", "token", 30000));
  const auto e = RedeemLedger::Find("s1");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->units, 30000);
  EXPECT_TRUE(e->paid);
  // The raw stored values are read here, past the ledger and GameManager, to show that one debit
  // wrote both its entry and the new balance of 20000.
  EXPECT_EQ(engine::PlayerPrefs::GetString("redeem_ledger_s1"), "v1;token;30000;1;0");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Player_Gold"), 20000);
}

TEST_F(Bridge, BalancesAreReadAsTheSdkExpects) {
  Gold(12345);
  GameManager::SetMoney(2.5f);
  EXPECT_EQ(handler->getBalance("token"), "12345");
  EXPECT_EQ(handler->getBalance("coin"), "2.5");
  EXPECT_EQ(handler->getBalance("gems"), "0");
}

TEST_F(Bridge, CallsFromTheSdkThreadAreDecidedOnTheMainThread) {
  Gold(50000);
  bool paid = false;
  std::string balance;
  // The results are captured by reference and may be read afterwards because FromSdkThread joins
  // the thread before it returns.
  FromSdkThread([&] {
    balance = handler->getBalance("token");
    paid = handler->handlerPay("th1", "token", 30000);
  });
  EXPECT_EQ(balance, "50000");
  EXPECT_TRUE(paid);
  EXPECT_EQ(GameManager::Gold(), 20000);
}

TEST_F(Bridge, ConcurrentReplaysFromManyThreadsDebitOnce) {
  Gold(100000);
  std::atomic<int> yes{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  // Each thread refunds only after its own debit was answered, so no refund can come before the
  // debit. Six threads with two answers each give 12 yeses, while the balance moves once down and
  // once up.
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&] {
      yes += handler->handlerPay("same", "token", 30000) ? 1 : 0;
      yes += handler->handlerReturn("same", "token", 30000) ? 1 : 0;
      ++finished;
    });
  StepWhile([&] { return finished < 6; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(finished, 6);
  EXPECT_EQ(yes, 12);  // every caller hears the first answers
  EXPECT_EQ(GameManager::Gold(), 100000);
  const auto e = RedeemLedger::Find("same");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->returned, 30000);
}

TEST_F(Bridge, DistinctDebitsFromManyThreadsNeverOverdraw) {
  Gold(100000);  // room for three debits of 30000
  std::atomic<int> yes{0};
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  // `i` is captured by value, as the loop changes it while the threads run. Each id is new, so
  // only the balance limits them: 100000 - 3 * 30000 leaves 10000, too little for the other two.
  for (int i = 0; i < 5; ++i)
    threads.emplace_back([&, i] {
      yes += handler->handlerPay("d" + std::to_string(i), "token", 30000) ? 1 : 0;
      ++finished;
    });
  StepWhile([&] { return finished < 5; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(yes, 3);
  EXPECT_EQ(GameManager::Gold(), 10000);
}

TEST_F(Bridge, AMainThreadThatDoesNotAnswerInTimeMeansARefusalAndNothingChangesLater) {
  Gold(50000);
  AndroidRedeem::waitSeconds = 0.05;
  // Starts as true, so that only an actual refusal can make the check below pass.
  bool paid = true;
  std::thread t([&] { paid = handler->handlerPay("late", "token", 30000); });
  t.join();  // no frame was stepped meanwhile: the decision was never taken
  EXPECT_FALSE(paid);
  h.Step(5);  // the queued decision finds the caller gone and does nothing
  EXPECT_EQ(GameManager::Gold(), 50000);
  EXPECT_FALSE(RedeemLedger::Find("late"));
}

TEST_F(Bridge, ACloseWithoutAPendingCashOutDoesNothing) {
  handler->onCloseSDK(true);
  h.Step();
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 0);
  EXPECT_EQ(OpenDialog("RedeemTipsLayer"), nullptr);
}

TEST_F(Bridge, AFailedCloseClearsThePendingCashOutSoALaterCloseMarksNothing) {
  // The first argument is the tier that gets marked, the second the id passed to the SDK and held
  // in redeemSdkId while the cash-out is pending.
  AndroidRedeem::OpenRedeem(1, 653);
  EXPECT_EQ(sdk->calls.back(), "startCouponToTarget 653");
  FromSdkThread([&] { handler->onCloseSDK(false); });
  EXPECT_EQ(AndroidRedeem::redeemSdkId, 0);
  FromSdkThread([&] { handler->onCloseSDK(true); });
  // True means the tier can still be cashed out: the late success found nothing pending to mark.
  EXPECT_TRUE(GCache::GetTotalCanRedeem(1));
}

TEST_F(Bridge, ASuccessfulCloseMarksTheTierOnceOnTheMainThread) {
  AndroidRedeem::OpenRedeem(1, 653);
  FromSdkThread([&] { handler->onCloseSDK(true); });
  EXPECT_FALSE(GCache::GetTotalCanRedeem(1));
  EXPECT_TRUE(Sent("new_RP300"));
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
  handler->onCloseSDK(true);  // a second close of the same cash-out
  // The daily count would reach 2 if the second close were booked, which the tier's used mark
  // alone could not show.
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
}

// ---- the cash-out saga: debit with its tier, settled by close, refund or the SDK's status answer

class Saga : public Bridge {
 protected:
  // Tier 1's cash-out, opened and debited by the SDK (as the stand-in does) under `id`.
  void DebitTierOne(const std::string& id) {
    Gold(50000);
    ASSERT_TRUE(AndroidRedeem::OpenRedeem(1, 653));
    ASSERT_TRUE(handler->handlerPay(id, "token", 30000));
  }
  std::vector<std::string> Queries() const {
    std::vector<std::string> q;
    for (const auto& c : sdk->calls)
      if (c.rfind("queryCoupon ", 0) == 0) q.push_back(c.substr(12));
    return q;
  }
};

TEST_F(Saga, TheDebitUsesTheTierAndLeavesAPendingRecordInTheSameCommit) {
  DebitTierOne("x1");
  EXPECT_EQ(GameManager::Gold(), 20000);
  EXPECT_FALSE(GCache::GetTotalCanRedeem(1)) << "the tier is used when it is debited";
  const auto p = RedeemLedger::FindPending("x1");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->tier, 1);
  EXPECT_EQ(p->units, 30000);
  EXPECT_EQ(p->allowanceKey, "total_redeem_1");
  EXPECT_EQ(p->time, kNow);
  EXPECT_EQ(engine::PlayerPrefs::GetString(RedeemLedger::kPendingIds), "x1");
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 0) << "counted once paid, not before";
}

TEST_F(Saga, ACloseWithSuccessSettlesItPaidAndCountsItOnce) {
  DebitTierOne("x1");
  FromSdkThread([&] { handler->onCloseSDK(true); });
  EXPECT_FALSE(RedeemLedger::FindPending("x1"));
  EXPECT_FALSE(GCache::GetTotalCanRedeem(1));
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
  EXPECT_TRUE(Sent("new_RP300"));
  EXPECT_NE(OpenDialog("RedeemTipsLayer"), nullptr);
  handler->onCouponStatus("x1", "paid");  // a late answer for a settled one
  h.Step(2);
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
}

TEST_F(Saga, ARefundEndsItAndGivesTheTierBack) {
  DebitTierOne("x1");
  FromSdkThread([&] { EXPECT_TRUE(handler->handlerReturn("x1", "token", 30000)); });
  EXPECT_EQ(GameManager::Gold(), 50000);
  EXPECT_TRUE(GCache::GetTotalCanRedeem(1));
  EXPECT_FALSE(RedeemLedger::FindPending("x1"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(RedeemLedger::kPendingIds));
  FromSdkThread([&] { handler->onCloseSDK(false); });
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 0);
}

// Group A's tier 2 is a daily one: a cash-out a day.
class DailyTier : public Saga {
 protected:
  static constexpr int64_t kNextDay = kNow + 16 * 3600 + 60;  // a minute past the next UTC+8 midnight
  DailyTier() { GameTools::WatchDay(); }  // the game's first look at the day, as at start
  void Debit(const std::string& id) {
    Gold(50000);
    ASSERT_TRUE(AndroidRedeem::OpenRedeem(2, 653));
    ASSERT_TRUE(handler->handlerPay(id, "token", 30000));
  }
  void DayChangesInPlay() {
    h.clock->SetUnixSeconds(kNextDay);
    ASSERT_TRUE(GameTools::WatchDay());
  }
};

TEST_F(DailyTier, ItReopensWhenTheDayChangesInPlay) {
  Debit("d1");
  FromSdkThread([&] { handler->onCloseSDK(true); });
  EXPECT_FALSE(GCache::GetDailyCanRedeem(2));
  DayChangesInPlay();
  EXPECT_TRUE(GCache::GetDailyCanRedeem(2)) << "a new day's cash-out of the daily tier";
  Debit("d2");
  const auto p = RedeemLedger::FindPending("d2");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->allowanceKey, GCache::RedeemAllowanceKey(2, true));
  EXPECT_FALSE(GCache::GetDailyCanRedeem(2));
}

TEST_F(DailyTier, APayoutEndedAfterMidnightUsesTheAllowanceOfItsDebitsDay) {
  Debit("d1");
  const std::string debitDay = GCache::RedeemAllowanceKey(2, true);
  DayChangesInPlay();
  FromSdkThread([&] { handler->onCloseSDK(true); });
  EXPECT_FALSE(RedeemLedger::FindPending("d1"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt(debitDay, 1), 0);
  EXPECT_TRUE(GCache::GetDailyCanRedeem(2)) << "the new day's cash-out is still there";
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 1);
}

TEST_F(Saga, ASecondCashOutWhileOneIsOpenOrPendingIsRefusedWithAToast) {
  DebitTierOne("x1");
  // A second OpenRedeem while the SDK's screens are open keeps the first one's tier.
  EXPECT_FALSE(AndroidRedeem::OpenRedeem(2, 653));
  EXPECT_EQ(AndroidRedeem::redeemLocalId, 1);
  h.Step();
  EXPECT_EQ(ToastShown(), AndroidRedeem::kBusyToast);
  // Closed without an answer: still pending, still refused.
  FromSdkThread([&] { handler->onCloseSDK(false); });
  ASSERT_TRUE(RedeemLedger::FindPending("x1"));
  EXPECT_FALSE(AndroidRedeem::OpenRedeem(2, 653));
  const size_t starts = std::count(sdk->calls.begin(), sdk->calls.end(), "startCouponToTarget 653");
  EXPECT_EQ(starts, 1u);
}

struct StatusCase {
  const char* status;
  bool paid;  // settled as paid (else the debit comes back with the tier)
};

class SagaStatus : public Saga, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SagaStatus, APendingCashOutIsSettledByTheSdksAnswerAtTheNextStart) {
  DebitTierOne("x1");
  // The game ended before the close: a new run's bridge finds the record and asks the SDK at start-up.
  AndroidRedeem::redeemLocalId = AndroidRedeem::redeemSdkId = 0;
  sdk->calls.clear();
  handler->onInitialized(true);
  h.Step(2);
  ASSERT_EQ(Queries(), std::vector<std::string>{"x1"});
  FromSdkThread([&] { handler->onCouponStatus("x1", GetParam().status); });
  EXPECT_FALSE(RedeemLedger::FindPending("x1"));
  EXPECT_EQ(GameManager::Gold(), GetParam().paid ? 20000 : 50000);
  EXPECT_EQ(GCache::GetTotalCanRedeem(1), !GetParam().paid);
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), GetParam().paid ? 1 : 0);
  // Replays of the answer change nothing.
  handler->onCouponStatus("x1", "unknown");
  handler->onCouponStatus("x1", "paid");
  h.Step(2);
  EXPECT_EQ(GameManager::Gold(), GetParam().paid ? 20000 : 50000);
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), GetParam().paid ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SagaStatus,
                         ::testing::Values(StatusCase{"paid", true}, StatusCase{"failed", false},
                                           StatusCase{"refused", false}, StatusCase{"unknown", false},
                                           StatusCase{"refunded", false}),
                         [](const ::testing::TestParamInfo<StatusCase>& i) { return std::string(i.param.status); });

TEST_F(Saga, APayoutStillGoingIsAskedAgainUntilItEnds) {
  DebitTierOne("x1");
  AndroidRedeem::redeemLocalId = AndroidRedeem::redeemSdkId = 0;
  sdk->calls.clear();
  handler->onCouponStatus("x1", "pending");
  h.Step(2);
  EXPECT_TRUE(Queries().empty());
  h.StepSeconds(AndroidRedeem::requerySeconds + 0.5);
  EXPECT_EQ(Queries(), std::vector<std::string>{"x1"});
  ASSERT_TRUE(RedeemLedger::FindPending("x1"));
  EXPECT_EQ(GameManager::Gold(), 20000);
}

TEST_F(Saga, TheOpenCashOutIsNeverSettledByAStatusAnswer) {
  DebitTierOne("x1");
  handler->onCouponStatus("x1", "unknown");  // e.g. asked before the SDK wrote its history line
  h.Step(2);
  EXPECT_TRUE(RedeemLedger::FindPending("x1"));
  EXPECT_EQ(GameManager::Gold(), 20000);
}

TEST_F(Bridge, FailedStartsAreRetriedAfterTwoFourAndEightSeconds) {
  // The delay doubles with each failure, 2 for the first and 64 for the sixth, and stays there:
  // the ninth would otherwise be 512.
  EXPECT_FLOAT_EQ(AndroidRedeem::RetryDelay(1), 2);
  EXPECT_FLOAT_EQ(AndroidRedeem::RetryDelay(6), 64);
  EXPECT_FLOAT_EQ(AndroidRedeem::RetryDelay(9), 64);
  auto initsSoFar = [&] {
    // rfind with position 0 is a prefix test, so the setDebug and setMode calls are not counted.
    return std::count_if(sdk->calls.begin(), sdk->calls.end(), [](const std::string& c) { return c.rfind("init", 0) == 0; });
  };
  for (int failure = 1; failure <= 3; ++failure) {
    const auto before = initsSoFar();
    // Uses the recorder's current handler, because every init replaces it with the one passed
    // along.
    sdk->handler->onInitialized(false);
    const double delay = std::pow(2.0, failure);
    // Brackets the moment by a tenth of a second on each side: after the third failure there is no
    // new init at 7.9 seconds and exactly one by 8.1.
    h.StepSeconds(delay - 0.1);
    EXPECT_EQ(initsSoFar(), before) << "failure " << failure;
    h.StepSeconds(0.2);
    EXPECT_EQ(initsSoFar(), before + 1) << "failure " << failure;
  }
  EXPECT_EQ(AndroidRedeem::SDKHandler::retryTimes, 3);
  sdk->handler->onInitialized(true);
  EXPECT_TRUE(AndroidRedeem::initialized);
}

TEST_F(Bridge, WithoutAnSdkNoCashOutIsEverFree) {
  CashoutSdk::Install(nullptr);
  AndroidRedeem::OpenRedeem(1, 653);
  h.Step();
  // With no SDK to open, the tier must stay available and no cash-out may be left pending.
  EXPECT_TRUE(GCache::GetTotalCanRedeem(1));
  EXPECT_EQ(AndroidRedeem::redeemSdkId, 0);
}

}  // namespace

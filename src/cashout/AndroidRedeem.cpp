// The cash-out SDK bridge. Sections: waiting for the main thread · SDK calls · the handler.
#include "cashout/AndroidRedeem.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cashout/RedeemConfig.h"
#include "cashout/RedeemLedger.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "foundation/MainThread.h"
#include "native/Platform.h"
#include "state/GameConst.h"
#include "state/GameManager.h"
#include "ui/Toast.h"
#include "ui/LanguageManager.h"

namespace {

// ---------------------------------------------------------------- waiting for the main thread

// static: the thread the bridge answers on (the process's main thread, not game state); set again by
// AndroidRedeem::ResetForTests
std::thread::id g_mainThread = std::this_thread::get_id();

bool OnMainThread() { return std::this_thread::get_id() == g_mainThread; }

// One decision handed to the main thread. The worker and the task race for it: the task runs the
// decision only if the worker has not given up yet; the worker gives up only if the task has not
// started. So a "false" on time-out always means nothing was changed.
template <class R>
struct Decision {
  enum class State { Waiting, Running, Done, Abandoned };
  std::mutex mu;
  std::condition_variable cv;
  State state = State::Waiting;
  R result{};
};

template <class R, class F>
R RunOnMain(F fn, R onTimeout, const char* what) {
  if (OnMainThread()) return fn();
  auto d = std::make_shared<Decision<R>>();
  MainThread::PostTask(std::any(), [d, fn](const std::any&) {
    {
      std::lock_guard<std::mutex> hold(d->mu);
      if (d->state != Decision<R>::State::Waiting) return;
      d->state = Decision<R>::State::Running;
    }
    R r = fn();
    {
      std::lock_guard<std::mutex> hold(d->mu);
      d->result = std::move(r);
      d->state = Decision<R>::State::Done;
    }
    d->cv.notify_all();
  });
  std::unique_lock<std::mutex> hold(d->mu);
  const auto bound = std::chrono::duration<double>(AndroidRedeem::waitSeconds.get());
  if (!d->cv.wait_for(hold, bound, [&] { return d->state == Decision<R>::State::Done; })) {
    if (d->state == Decision<R>::State::Waiting) {
      d->state = Decision<R>::State::Abandoned;
      engine::Log::Warn(std::string("cash-out: the main thread did not answer ") + what + " in time; refused");
      return onTimeout;
    }
    // Already running on the main thread: its answer is the one that counts.
    d->cv.wait(hold, [&] { return d->state == Decision<R>::State::Done; });
  }
  return d->result;
}

void RunLater(std::function<void()> fn) {
  if (OnMainThread()) {
    fn();
    return;
  }
  MainThread::PostTask(std::any(), [fn](const std::any&) { fn(); });
}

std::string FloatText(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Settles a paid cash-out and counts it. Its tier's allowance was used by the debit, on the day of the
// debit: a payout that ends after the UTC+8 day changed leaves the new day's allowance of a daily tier
// as it was (counting it marks today's).
bool SettlePaidCashout(const std::string& id) {
  const auto pending = RedeemLedger::FindPending(id);
  return RedeemLedger::SettlePaid(id, [&pending](int tier) {
    const std::string today = RedeemConfig::AllowanceKey(tier);
    const bool keepToday = pending && !pending->allowanceKey.empty() && !today.empty() && today != pending->allowanceKey;
    const bool had = keepToday && engine::PlayerPrefs::HasKey(today);
    const int32_t before = had ? engine::PlayerPrefs::GetInt(today) : 0;
    RedeemConfig::CountCashout(tier);
    if (!keepToday) return;
    if (had)
      engine::PlayerPrefs::SetInt(today, before);
    else
      engine::PlayerPrefs::DeleteKey(today);
  });
}

}  // namespace

// ---------------------------------------------------------------- SDK calls

void AndroidRedeem::InitOvaroRedeem(const std::string& key) {
  g_mainThread = std::this_thread::get_id();
  initKey = key;
  SetDebug();
  if (CashoutSdk* sdk = CashoutSdk::Get()) sdk->init(key, Platform::AppflyersID(), std::make_shared<SDKHandler>());
}

void AndroidRedeem::SetDebug() {
  if (CashoutSdk* sdk = CashoutSdk::Get()) {
    sdk->setDebug(GameConst::IsTest);
    sdk->setMode("idr_cash");
  }
}

bool AndroidRedeem::CashoutBusy() { return RedeemLedger::Busy(); }

bool AndroidRedeem::OpenRedeem(int id, int sdkid) {
  if (CashoutBusy()) {
    // The open or pending cash-out keeps its tier: this one does not start.
    engine::Log::Info("cash-out: tier " + std::to_string(id) + " refused: a cash-out is still open or pending");
    Toast::ShowMessage(LanguageManager::TextOr(kBusyKey, kBusyToast), 2.0f);
    return false;
  }
  redeemLocalId = id;
  redeemSdkId = sdkid;
  CashoutSdk* sdk = CashoutSdk::Get();
  if (!sdk) {
    // No SDK: no cash-out (never one for free); nothing is pending.
    engine::Log::Warn("cash-out: no cash-out SDK installed; tier " + std::to_string(id) + " is not cashed out");
    redeemLocalId = redeemSdkId = 0;
    return false;
  }
  sdk->startCouponToTarget(std::to_string(sdkid));
  return true;
}

void AndroidRedeem::OpenRedeemHistory() {
  if (CashoutSdk* sdk = CashoutSdk::Get()) sdk->startCouponToHistory();
}

void AndroidRedeem::OpenOvaroRedeem(const std::string& type) {
  if (CashoutSdk* sdk = CashoutSdk::Get()) sdk->startCoupon(type);
}

float AndroidRedeem::RetryDelay(int n) { return static_cast<float>(std::pow(2.0, std::min(6, n))); }

void AndroidRedeem::InitializedOnMain(bool success) {
  if (success) {
    initialized = true;
    engine::Log::Info("cash-out: SDK ready");
    SettlePending();
    return;
  }
  ++SDKHandler::retryTimes;
  const float delay = RetryDelay(SDKHandler::retryTimes);
  engine::Log::Warn("cash-out: SDK start failed; retrying in " + std::to_string(static_cast<int>(delay)) + " s");
  GameTools::DelayDoTweenUpdateAction([] { InitOvaroRedeem(initKey); }, delay);
}

void AndroidRedeem::CloseOnMain(bool success) {
  if (redeemSdkId == 0) return;  // no cash-out of ours is open: nothing to mark
  const int id = redeemLocalId;
  // The close belongs to the cash-out started last; after it nothing is open any more.
  redeemLocalId = redeemSdkId = 0;
  std::vector<RedeemLedger::Pending> mine;
  for (const auto& p : RedeemLedger::PendingCashouts())
    if (p.tier == id) mine.push_back(p);
  if (success && mine.empty()) {
    // An SDK that paid out without a debit through us: the tier is marked as the close says.
    RedeemConfig::SetRedeemSuccess(id);
    return;
  }
  if (success) {
    // The close says paid: its debit is settled so.
    for (const auto& p : mine) SettlePaidCashout(p.transId);
    RedeemConfig::ShowCashoutDone();
  }
  // A failed close may leave a payout still going, or refused: the SDK tells.
  SettlePending();
}

void AndroidRedeem::SettlePending() {
  CashoutSdk* sdk = CashoutSdk::Get();
  if (!sdk) return;  // asked when an SDK is there
  for (const auto& p : RedeemLedger::PendingCashouts()) {
    if (redeemSdkId != 0 && p.tier == redeemLocalId) continue;  // its screens are still at work
    sdk->queryCoupon(p.transId);
  }
}

void AndroidRedeem::SettleOnMain(const std::string& id, const std::string& status) {
  const auto pending = RedeemLedger::FindPending(id);
  if (!pending) return;  // settled already
  if (redeemSdkId != 0 && pending->tier == redeemLocalId) return;  // the open cash-out's close decides
  namespace st = cashout_status;
  if (status == st::kPaid) {
    if (SettlePaidCashout(id))
      EventCenter::Get(GameElement::Default).Dispatch(EventConst::UpdateRedeem);
    return;
  }
  if (status == st::kPending) {
    engine::Log::Info("cash-out: " + id + " is still being paid out; asking again later");
    GameTools::DelayDoTweenUpdateAction(
        [id] {
          if (CashoutSdk* sdk = CashoutSdk::Get(); sdk && RedeemLedger::FindPending(id)) sdk->queryCoupon(id);
        },
        requerySeconds);
    return;
  }
  // Refunded to us already (nothing left), failed, refused or unknown: nothing was paid out, so the
  // debit comes back with its tier.
  engine::Log::Info("cash-out: the SDK tells \"" + status + "\" for " + id + "; the debit is given back");
  RedeemLedger::SettleRefund(id);
}

std::string AndroidRedeem::BalanceOnMain(const std::string& currency) {
  if (currency == "coin") return FloatText(GameManager::Money());
  if (currency == "token") return std::to_string(GameManager::Gold());
  return "0";
}

void AndroidRedeem::ResetForTests() {
  GameContext::Current().Reset<AndroidRedeemState>();
  GameContext::Current().Reset<RedeemLedgerOpen>();
  g_mainThread = std::this_thread::get_id();
}

// ---------------------------------------------------------------- the handler (the SDK's thread)

// The SDK expects no answer to these two: they are queued for the main thread without waiting, so a
// busy main thread can delay a finished cash-out's bookkeeping but never lose it.
void AndroidRedeem::SDKHandler::onInitialized(bool success) {
  RunLater([success] { InitializedOnMain(success); });
}

void AndroidRedeem::SDKHandler::onCloseSDK(bool success) {
  RunLater([success] { CloseOnMain(success); });
}

void AndroidRedeem::SDKHandler::onCouponStatus(const std::string& trans_id, const std::string& status) {
  RunLater([trans_id, status] { SettleOnMain(trans_id, status); });
}

void AndroidRedeem::SDKHandler::onEvent(const std::string& event) {
  (void)event;  // "onCouponClosed" and the like: nothing to do
}

std::string AndroidRedeem::SDKHandler::getBalance(const std::string& currency) {
  return RunOnMain<std::string>([currency] { return BalanceOnMain(currency); }, "0", "getBalance");
}

bool AndroidRedeem::SDKHandler::handlerPay(const std::string& trans_id, const std::string& currency, double amount) {
  return RunOnMain<bool>(
      [=] {
        // The open cash-out's tier is used by its debit, in the same commit.
        const int tier = redeemSdkId != 0 && currency == "token" ? redeemLocalId : 0;
        return RedeemLedger::Pay(trans_id, currency, amount, tier,
                                 tier ? RedeemConfig::AllowanceKey(tier) : std::string());
      },
      false, "handlerPay");
}

bool AndroidRedeem::SDKHandler::handlerReturn(const std::string& trans_id, const std::string& currency, double amount) {
  return RunOnMain<bool>([=] { return RedeemLedger::Return(trans_id, currency, amount); }, false,
                         "handlerReturn");
}



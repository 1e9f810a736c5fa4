// The cash-out SDK bridge. Sections: waiting for the main thread · SDK calls · the handler.
#include "cashout/AndroidRedeem.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "cashout/RedeemConfig.h"
#include "engine/core/Log.h"
#include "foundation/GameTools.h"
#include "foundation/MainThread.h"
#include "native/Platform.h"
#include "state/GameConst.h"
#include "state/GameManager.h"

namespace {

// ---------------------------------------------------------------- waiting for the main thread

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
  const auto bound = std::chrono::duration<double>(AndroidRedeem::waitSeconds);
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

void AndroidRedeem::OpenRedeem(int id, int sdkid) {
  redeemLocalId = id;
  redeemSdkId = sdkid;
  CashoutSdk* sdk = CashoutSdk::Get();
  if (!sdk) {
    // No SDK: no cash-out (never one for free); nothing is pending.
    engine::Log::Warn("cash-out: no cash-out SDK installed; tier " + std::to_string(id) + " is not cashed out");
    redeemLocalId = redeemSdkId = 0;
    return;
  }
  sdk->startCouponToTarget(std::to_string(sdkid));
}

void AndroidRedeem::OpenRedeemHistory() {
  if (CashoutSdk* sdk = CashoutSdk::Get()) sdk->startCouponToHistory();
}

void AndroidRedeem::OpenOvaroRedeem(const std::string& type) {
  if (CashoutSdk* sdk = CashoutSdk::Get()) sdk->startCoupon(type);
}

LedgerAccounts AndroidRedeem::GameAccounts() {
  return {&GameManager::Gold, &GameManager::SetGold, &GameManager::Money, &GameManager::SetMoney};
}

float AndroidRedeem::RetryDelay(int n) { return static_cast<float>(std::pow(2.0, std::min(6, n))); }

void AndroidRedeem::InitializedOnMain(bool success) {
  if (success) {
    initialized = true;
    engine::Log::Info("cash-out: SDK ready");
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
  // The close belongs to the cash-out started last; after it nothing is pending any more.
  redeemLocalId = redeemSdkId = 0;
  if (success) RedeemConfig::SetRedeemSuccess(id);
}

std::string AndroidRedeem::BalanceOnMain(const std::string& currency) {
  if (currency == "coin") return FloatText(GameManager::Money());
  if (currency == "token") return std::to_string(GameManager::Gold());
  return "0";
}

void AndroidRedeem::ResetForTests() {
  initialized = false;
  initKey.clear();
  redeemLocalId = redeemSdkId = 0;
  waitSeconds = 3.0;
  SDKHandler::retryTimes = 0;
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

void AndroidRedeem::SDKHandler::onEvent(const std::string& event) {
  (void)event;  // "onCouponClosed" and the like: nothing to do
}

std::string AndroidRedeem::SDKHandler::getBalance(const std::string& currency) {
  return RunOnMain<std::string>([currency] { return BalanceOnMain(currency); }, "0", "getBalance");
}

bool AndroidRedeem::SDKHandler::handlerPay(const std::string& trans_id, const std::string& currency, double amount) {
  return RunOnMain<bool>([=] { return RedeemLedger::Pay(GameAccounts(), trans_id, currency, amount); }, false,
                         "handlerPay");
}

bool AndroidRedeem::SDKHandler::handlerReturn(const std::string& trans_id, const std::string& currency, double amount) {
  return RunOnMain<bool>([=] { return RedeemLedger::Return(GameAccounts(), trans_id, currency, amount); }, false,
                         "handlerReturn");
}

void AndroidRedeem::ResetProcessState() {
  initialized = false;
  initKey.clear();
  redeemLocalId = redeemSdkId = 0;
  waitSeconds = 3.0;
  SDKHandler::retryTimes = 0;
}

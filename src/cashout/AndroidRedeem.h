// AndroidRedeem: the bridge to the in-house cash-out SDK (platform/CashoutSdk.h).
//
// Initialises the SDK (retrying after failures: 2, 4, 8 ... 64 s), opens it on a tier's product or on
// its history, and implements the SDK's handler (SDKHandler): balances read, debits and refunds made
// (through RedeemLedger, so a repeated or malformed call changes nothing), and a finished cash-out
// reported to RedeemConfig::SetRedeemSuccess. The SDK calls the handler on its own thread; every
// decision is made on the main thread through the main-thread queue (MainThread), and the calling
// thread waits at most `waitSeconds` for it: on time-out the answer is false ("0" for a balance) and
// nothing changes, even later. Called on the main thread, the handler decides at once.
//
// A cash-out's debit uses its tier at once (RedeemLedger's pending record); the SDK's close, a refund or
// the SDK's answer to a status query (asked for every pending cash-out when the SDK is ready, so at
// every start, and again while the SDK says "pending") settles it: paid, or refunded with its tier given
// back. While one is open or pending no other cash-out starts.
// Static; the calls into the SDK: main thread only.
#pragma once
#include <memory>
#include <string>

#include "cashout/RedeemLedger.h"
#include "platform/CashoutSdk.h"

// The cash-out bridge of the running game (a slot of the game context).
struct AndroidRedeemState {
  bool initialized = false;
  std::string initKey;
  double waitSeconds = 3.0;
  float requerySeconds = 10.0f;
  int retryTimes = 0;
};

class AndroidRedeem {
 public:
  // ---- state ----
  // (the game context's AndroidRedeemState: a new game has not started the SDK)
  // the SDK reported a successful start (cash-outs never wait for it)
  static constexpr GameContextField<AndroidRedeemState, &AndroidRedeemState::initialized> initialized{};
  // kept for re-initialisation
  static constexpr GameContextField<AndroidRedeemState, &AndroidRedeemState::initKey> initKey{};
  // The cash-out started and not yet closed: its tier id and SDK product id (0: none pending). The
  // ledger holds them (RedeemLedger::openTier/openSdkId), so the tier rules see an open cash-out too.
  static constexpr auto redeemLocalId = RedeemLedger::openTier;
  static constexpr auto redeemSdkId = RedeemLedger::openSdkId;
  // How long the SDK's thread waits for the main thread's decision (seconds).
  static constexpr GameContextField<AndroidRedeemState, &AndroidRedeemState::waitSeconds> waitSeconds{};

  // Start-up: keeps `key`, then SetDebug and "init" with the attribution id and a new handler. Captures
  // the calling thread as the main thread.
  static void InitOvaroRedeem(const std::string& key);
  // "setDebug" (GameConst::IsTest) and "setMode" "idr_cash".
  static void SetDebug();
  // Cash-out screen: the SDK's screens for tier `id`'s product `sdkid`. Refused (a toast, false) while
  // another cash-out is open or pending.
  static bool OpenRedeem(int id, int sdkid);
  // A cash-out is open on the SDK's screens or waits for its settlement.
  static bool CashoutBusy();
  // Asks the SDK for the state of every pending cash-out except the open one's.
  static void SettlePending();
  // The SDK's state of `transId` (cashout_status) decided: paid, refunded, or asked again later.
  static void SettleOnMain(const std::string& transId, const std::string& status);
  // How long after a "pending" answer the SDK is asked again (seconds of game time).
  static constexpr GameContextField<AndroidRedeemState, &AndroidRedeemState::requerySeconds> requerySeconds{};
  static constexpr const char* kBusyKey = "string_redeem_busy";
  static constexpr const char* kBusyToast = "Penarikan sebelumnya masih diproses";  // without the table
  // Cash-out screen: the SDK's history.
  static void OpenRedeemHistory();
  // "startCoupon" with `type`; no screen uses it.
  static void OpenOvaroRedeem(const std::string& type);

  // The SDK's handler ("com.ovaro.coupon.SdkHandler").
  class SDKHandler : public CashoutSdkHandler {
   public:
    // failed initialisations since the game started
    static constexpr GameContextField<AndroidRedeemState, &AndroidRedeemState::retryTimes> retryTimes{};
    void onInitialized(bool success) override;
    void onCloseSDK(bool success) override;
    void onEvent(const std::string& event) override;
    std::string getBalance(const std::string& currency) override;
    bool handlerPay(const std::string& trans_id, const std::string& currency, double amount) override;
    bool handlerReturn(const std::string& trans_id, const std::string& currency, double amount) override;
    void onCouponStatus(const std::string& trans_id, const std::string& status) override;
  };

  // ---- the main-thread decisions (what the handler runs there) ----
  static void CloseOnMain(bool success);
  static void InitializedOnMain(bool success);
  static std::string BalanceOnMain(const std::string& currency);
  // Delay before the n-th retry: 2^min(6, n) seconds.
  static float RetryDelay(int retryTimes);

  // Tests: every field back to its initial value; the calling thread becomes the main thread.
  static void ResetForTests();
};

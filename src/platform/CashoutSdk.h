// CashoutSdk: the in-house cash-out SDK as the game's cash-out bridge (cashout/AndroidRedeem) reaches it —
// the static methods of its Java class "com.ovaro.coupon.OvaroCoupon" — and CashoutSdkHandler, the
// interface "com.ovaro.coupon.SdkHandler" the game implements so the SDK can read and move balances.
//
// On a phone the SDK is an Android library; here the desktop stand-in (CashoutStandin) or a test's fake
// is installed. The SDK shows its own screens and calls the handler from a thread of its own, never the
// game's main thread; the handler must answer there. Install/Get and the SDK calls: main thread only.
#pragma once
#include <memory>
#include <string>

class CashoutSdkHandler {
 public:
  virtual ~CashoutSdkHandler() = default;
  // The SDK finished (or failed) its start-up.
  virtual void onInitialized(bool success) = 0;
  // The SDK's screens closed; `success` when a payout went through.
  virtual void onCloseSDK(bool success) = 0;
  // Anything else the SDK reports ("onCouponClosed", ...).
  virtual void onEvent(const std::string& event) = 0;
  // The balance of "coin" (cash) or "token" as text; "0" for any other currency.
  virtual std::string getBalance(const std::string& currency) = 0;
  // Debit of `amount` for the SDK's transaction `trans_id`; false when refused.
  virtual bool handlerPay(const std::string& trans_id, const std::string& currency, double amount) = 0;
  // Refund of a debit that did not pay out; false when refused.
  virtual bool handlerReturn(const std::string& trans_id, const std::string& currency, double amount) = 0;
  // The answer to CashoutSdk::queryCoupon: the transaction's state on the SDK's side (one of the kStatus
  // texts below).
  virtual void onCouponStatus(const std::string& trans_id, const std::string& status) = 0;
};

// A transaction's state as the SDK tells it: paid out; refunded through handlerReturn; still being paid
// out; failed (not paid out, and its refund was not taken); refused (never debited); unknown to the SDK.
namespace cashout_status {
inline constexpr const char* kPaid = "paid";
inline constexpr const char* kRefunded = "refunded";
inline constexpr const char* kPending = "pending";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kRefused = "refused";
inline constexpr const char* kUnknown = "unknown";
}  // namespace cashout_status

class CashoutSdk {
 public:
  virtual ~CashoutSdk() = default;
  // "init": the issued key, the attribution id and the game's handler (kept by the SDK).
  virtual void init(const std::string& key, const std::string& afid, std::shared_ptr<CashoutSdkHandler> handler) = 0;
  virtual void setDebug(bool debug) = 0;
  virtual void setMode(const std::string& mode) = 0;
  // "startCoupon": the SDK's own product list of a kind (no screen of the game uses it).
  virtual void startCoupon(const std::string& type) = 0;
  // "startCouponToTarget": the SDK's screens for one product, by its product id in decimal.
  virtual void startCouponToTarget(const std::string& sdkId) = 0;
  // "startCouponToHistory": the SDK's history of past cash-outs.
  virtual void startCouponToHistory() = 0;
  // "queryCoupon": asks for the state of transaction `trans_id`; the SDK answers later, from its thread,
  // with the handler's onCouponStatus.
  virtual void queryCoupon(const std::string& trans_id) = 0;

  // Start-up (or a test): the SDK the bridge talks to; null removes it (calls then do nothing).
  static void Install(std::shared_ptr<CashoutSdk> sdk);
  // The bridge: the installed SDK, or null.
  static CashoutSdk* Get();
};

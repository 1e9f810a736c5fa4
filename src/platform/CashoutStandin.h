// CashoutStandin: the desktop stand-in of the in-house cash-out SDK. It behaves as the SDK would for a
// player: its own screens (account entry with a checked number, confirmation, the result, the history;
// CashoutSdkScreen), balances read through the game's handler, the price debited through the handler
// with a fresh transaction id, a payout that takes a while and may fail (then the debit is refunded
// through the handler), and onCloseSDK(success) when its screens close. A payout still going when the
// game ended is finished at the next init, before onInitialized (paid, or failed and refunded), as the
// SDK's payout service would have done meanwhile; queryCoupon answers from the history. Every handler call is made from
// the stand-in's own thread ("the SDK thread"), never from the main thread, as on a phone. Each step is
// appended to its history file (CashoutHistory) in the data dir. On the game clock (StandinHost) there is
// no SDK thread: the same calls run on the main thread on the frame after they were asked for.
//
// Products (the SDK's product ids) and their prices in tokens and payouts in rupiah are the SDK's own
// table (kProducts). Knobs under "standins" / "cashout": init_delay_seconds [0.5], init_failures [0]
// (that many first initialisations fail), payout_seconds [2], payout_fail_rate [0], seed [3].
// The app installs it (Standins::InstallCashout); the SDK calls and the screen: main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/random/Random.h"
#include "platform/CashoutHistory.h"
#include "platform/CashoutSdk.h"

class CashoutStandin : public CashoutSdk, public std::enable_shared_from_this<CashoutStandin> {
 public:
  struct Product {
    int sdk_id;
    int64_t tokens;  // price
    int rupiah;      // payout
  };
  struct Knobs {
    double init_delay_seconds = 0.5;
    int init_failures = 0;
    double payout_seconds = 2.0;
    double payout_fail_rate = 0.0;
    uint64_t seed = 3;
  };
  static constexpr const char* kService = "cashout";
  static constexpr const char* kHistoryFile = "cashout_history.jsonl";

  // Knobs from the settings' "standins" / "cashout".
  static Knobs KnobsFromSettings();
  explicit CashoutStandin(Knobs knobs = KnobsFromSettings());
  // Stops the SDK thread (a call waiting on the game is answered by the game's own time bound first).
  ~CashoutStandin() override;

  // Start-up: where the history file lives (DATA_DIR/cashout_history.jsonl); "" keeps it in the working dir.
  static void SetDataDir(const std::string& dir);
  static std::string HistoryFile();

  // ---- CashoutSdk ----
  void init(const std::string& key, const std::string& afid, std::shared_ptr<CashoutSdkHandler> handler) override;
  void setDebug(bool debug) override { debug_ = debug; }
  void setMode(const std::string& mode) override { mode_ = mode; }
  void startCoupon(const std::string& type) override;
  void startCouponToTarget(const std::string& sdkId) override;
  void startCouponToHistory() override;
  void queryCoupon(const std::string& transId) override;

  // ---- for its screens (main thread) ----
  static const Product* FindProduct(int sdkId);
  // An Indonesian e-wallet number: digits only, "08" first, 10 to 13 digits.
  static bool ValidAccount(const std::string& account);
  // Reads the token balance, then debits the product's price under a fresh transaction id; `done`
  // runs on the main thread (from the screen's frame) with the outcome.
  void BeginDebit(const Product& p, const std::string& account,
                  std::function<void(bool debited, const std::string& transId)> done);
  // Refunds a debit whose payout failed; `done` as above.
  void BeginRefund(const std::string& transId, const Product& p, std::function<void(bool refunded)> done);
  // The screens closed: onCloseSDK(success) and the event "onCouponClosed" on the SDK thread.
  void Closed(bool success);
  // The simulated payout service's answer for one payout (its own seeded draw).
  bool PayoutFails();
  // The SDK's state of a transaction from the history's last step (cashout_status): "debited" is pending.
  static const char* StatusOf(const std::string& historyStatus);
  // Main thread, every frame of an open screen: runs the SDK thread's answers.
  void DrainAnswers();
  const Knobs& knobs() const { return knobs_; }
  bool initialized() const { return initialized_; }
  CashoutHistory History() const { return CashoutHistory(HistoryFile()); }

 private:
  struct Channel;
  void OnSdkThread(std::function<void(CashoutSdkHandler&)> job);
  void Answer(std::function<void()> fn);
  std::string NewTransId();
  // On the SDK thread: every payout the history still has as "debited" is finished, paid or refunded.
  void FinishOpenPayouts(CashoutSdkHandler& h);

  Knobs knobs_;
  std::shared_ptr<Channel> channel_;
  std::shared_ptr<CashoutSdkHandler> handler_;
  engine::EngineGenerator gen_;
  bool initialized_ = false;
  bool debug_ = false;
  std::string mode_;
  int inits_ = 0;
  int issued_ = 0;  // transaction ids made in this run
  bool gameClock_ = false;  // no SDK thread: its work runs on the main thread (StandinHost)
  std::set<std::string> ownIds_;  // those ids, whose payouts this run's screens finish (under channel_->mu)
};

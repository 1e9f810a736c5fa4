// The cash-out SDK stand-in. Sections: products · the SDK thread · SDK calls · cash-out steps.
#include "platform/CashoutStandin.h"

#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/record/Recording.h"
#include "engine/time/Clock.h"
#include "platform/CashoutSdkScreen.h"
#include "platform/StandinHost.h"

namespace {

// ---------------------------------------------------------------- products
// The SDK's product table for mode "idr_cash": 100 tokens buy 1 rupiah.
const CashoutStandin::Product kProducts[] = {
    {653, 30000, 300},       {654, 100000, 1000},     {655, 200000, 2000},
    {656, 500000, 5000},     {657, 1000000, 10000},   {658, 2000000, 20000},
    {659, 5000000, 50000},   {660, 10000000, 100000}, {661, 20000000, 200000},
};

// static: the stand-in's data folder, set by the app at start-up
std::string g_dataDir;

// The characters are read as unsigned because std::isalnum is undefined for negative values.
bool KeyWellFormed(const std::string& key) {
  if (key.size() != 16) return false;
  for (unsigned char c : key)
    if (!std::isalnum(c)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- the SDK thread

// Jobs for the SDK thread and its answers for the main thread. Shared with the thread, so it outlives
// whichever of the two goes first.
struct CashoutStandin::Channel {
  // Guards jobs, answers and stop, which both threads touch.
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  std::deque<std::function<void()>> answers;
  bool stop = false;
  std::thread thread;

  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> hold(mu);
        // The loop ends only on an empty queue, so jobs queued before stop still run and a close
        // posted just before destruction still reaches the handler.
        cv.wait(hold, [&] { return stop || !jobs.empty(); });
        if (jobs.empty()) return;  // stopping, nothing left
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Run with the mutex released: a job may call Answer, which takes the same mutex and would
      // otherwise deadlock, and the main thread can go on queueing while a handler is slow.
      job();
    }
  }
};

CashoutStandin::Knobs CashoutStandin::KnobsFromSettings() {
  Knobs k;
  auto d = [](const char* knob, double dft) { return engine::Settings::StandinDouble(kService, knob, dft); };
  k.init_delay_seconds = d("init_delay_seconds", k.init_delay_seconds);
  k.init_failures = static_cast<int>(d("init_failures", k.init_failures));
  k.payout_seconds = d("payout_seconds", k.payout_seconds);
  k.payout_fail_rate = d("payout_fail_rate", k.payout_fail_rate);
  // The seed passes through a double, so whole numbers are exact only up to 2^53.
  k.seed = static_cast<uint64_t>(d("seed", static_cast<double>(k.seed)));
  return k;
}

CashoutStandin::CashoutStandin(Knobs knobs)
    : knobs_(knobs), channel_(std::make_shared<Channel>()), gen_(knobs.seed), gameClock_(StandinHost::AnswersOnGameClock()) {
  if (gameClock_) return;  // the SDK thread's work runs on the main thread, at frames of the game clock
  std::shared_ptr<Channel> ch = channel_;
  ch->thread = std::thread([ch] { ch->Run(); });
}

CashoutStandin::~CashoutStandin() {
  {
    std::lock_guard<std::mutex> hold(channel_->mu);
    channel_->stop = true;
  }
  channel_->cv.notify_all();
  if (!channel_->thread.joinable()) return;
  // The last owner may be a job of the SDK thread itself (an answer holding the stand-in): that thread
  // cannot wait for itself; it ends on its own once the job returns (it keeps the channel alive).
  if (channel_->thread.get_id() == std::this_thread::get_id())
    channel_->thread.detach();
  else
    channel_->thread.join();
}

void CashoutStandin::OnSdkThread(std::function<void(CashoutSdkHandler&)> job) {
  std::shared_ptr<CashoutSdkHandler> handler = handler_;
  if (!handler) {
    engine::Log::Warn("cash-out stand-in: no handler (init was not called); call dropped");
    return;
  }
  if (gameClock_) {
    // The next frame, in the order the calls were made (as the one SDK thread takes its jobs); the
    // handler, called on the main thread, decides at once. A stand-in gone by then answers nothing.
    std::weak_ptr<Channel> ch = channel_;
    StandinHost::After(0, [ch, handler, job = std::move(job)] {
      auto live = ch.lock();
      if (!live || live->stop) return;
      job(*handler);
    });
    return;
  }
  {
    std::lock_guard<std::mutex> hold(channel_->mu);
    if (channel_->stop) return;
    channel_->jobs.push_back([handler, job = std::move(job)] { job(*handler); });
  }
  channel_->cv.notify_all();
}

// Called from the SDK thread; it only queues. The function runs on whichever thread calls
// DrainAnswers, which must be the main one.
void CashoutStandin::Answer(std::function<void()> fn) {
  std::lock_guard<std::mutex> hold(channel_->mu);
  channel_->answers.push_back(std::move(fn));
}

void CashoutStandin::DrainAnswers() {
  // The SDK thread's answers land on whichever frame is current; a recording keeps how many were taken
  // on each frame, and playback takes that many on that frame.
  std::shared_ptr<Channel> ch = channel_;
  const size_t take = engine::Recording::Admit("cashout", [ch] {
    std::lock_guard<std::mutex> hold(ch->mu);
    return ch->answers.size();
  });
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> hold(channel_->mu);
    for (size_t i = 0; i < take && !channel_->answers.empty(); ++i) {
      batch.push_back(std::move(channel_->answers.front()));
      channel_->answers.pop_front();
    }
  }
  for (auto& fn : batch) fn();
}

// ---------------------------------------------------------------- SDK calls

void CashoutStandin::SetDataDir(const std::string& dir) { g_dataDir = dir; }

std::string CashoutStandin::HistoryFile() {
  // Without a data dir the bare file name is used, which puts the file in the process's current
  // directory.
  return g_dataDir.empty() ? std::string(kHistoryFile) : (std::filesystem::path(g_dataDir) / kHistoryFile).string();
}

void CashoutStandin::init(const std::string& key, const std::string& afid, std::shared_ptr<CashoutSdkHandler> handler) {
  (void)afid;
  handler_ = std::move(handler);
  ++inits_;
  bool ok = true;
  if (key.empty()) {
    engine::Log::Info("cash-out stand-in: no redeemKey set; running with the development key");
  } else if (!KeyWellFormed(key)) {
    engine::Log::Warn("cash-out stand-in: the redeemKey is not 16 letters and digits; initialisation fails");
    ok = false;
  }
  if (inits_ <= knobs_.init_failures) ok = false;
  std::weak_ptr<CashoutStandin> weak = weak_from_this();
  StandinHost::After(knobs_.init_delay_seconds, [weak, ok] {
    auto self = weak.lock();
    if (!self) return;
    self->initialized_ = self->initialized_ || ok;
    self->OnSdkThread([weak, ok](CashoutSdkHandler& h) {
      if (auto s = weak.lock(); s && ok) s->FinishOpenPayouts(h);
      h.onInitialized(ok);
    });
  });
}

void CashoutStandin::startCoupon(const std::string& type) {
  engine::Log::Info("cash-out stand-in: product list \"" + type + "\" has no screen; the history opens instead");
  startCouponToHistory();
}

void CashoutStandin::startCouponToTarget(const std::string& sdkId) {
  int id = 0;
  // The whole text must be a number: "653" finds its product, while "653x" stops at the x and is
  // refused, as is an empty text.
  const auto r = std::from_chars(sdkId.data(), sdkId.data() + sdkId.size(), id);
  const Product* p = (r.ec == std::errc() && r.ptr == sdkId.data() + sdkId.size()) ? FindProduct(id) : nullptr;
  if (!p) {
    engine::Log::Warn("cash-out stand-in: unknown product \"" + sdkId + "\"; closing");
    Closed(false);
    return;
  }
  // When no screen opens, none will ever report its end, so the close is sent here and the game is
  // not left waiting for onCloseSDK.
  if (!CashoutSdkScreen::Open(shared_from_this(), CashoutSdkScreen::Page::Account, p)) Closed(false);
}

void CashoutStandin::queryCoupon(const std::string& transId) {
  const std::string path = HistoryFile();
  OnSdkThread([path, transId](CashoutSdkHandler& h) {
    const char* status = cashout_status::kUnknown;
    for (const auto& e : CashoutHistory(path).Entries())
      if (e.trans_id == transId) status = StatusOf(e.status);
    h.onCouponStatus(transId, status);
  });
}

const char* CashoutStandin::StatusOf(const std::string& s) {
  if (s == "paid") return cashout_status::kPaid;
  if (s == "refunded") return cashout_status::kRefunded;
  if (s == "refund_refused") return cashout_status::kFailed;
  if (s == "refused") return cashout_status::kRefused;
  if (s == "debited" || s == "refunding") return cashout_status::kPending;
  return cashout_status::kUnknown;
}

void CashoutStandin::FinishOpenPayouts(CashoutSdkHandler& h) {
  // Only the runs before this one: a payout of this run belongs to its screen.
  std::set<std::string> own;
  {
    std::lock_guard<std::mutex> hold(channel_->mu);
    own = ownIds_;
  }
  const CashoutHistory history = History();
  for (CashoutHistoryEntry e : history.Entries()) {
    if ((e.status != "debited" && e.status != "refunding") || own.count(e.trans_id)) continue;
    // A refund that was under way may already be made on the game's side: it is finished as a refund
    // (the game answers a replay of it again), never paid out as well.
    if (e.status == "debited" && !PayoutFails()) {
      e.status = "paid";
    } else {
      e.status = h.handlerReturn(e.trans_id, "token", static_cast<double>(e.tokens)) ? "refunded" : "refund_refused";
    }
    e.time = engine::Clock::UnixSeconds();
    engine::Log::Info("cash-out stand-in: the payout of " + e.trans_id + " left open by the last run: " + e.status);
    history.Append(e);
  }
}

void CashoutStandin::startCouponToHistory() { CashoutSdkScreen::Open(shared_from_this(), CashoutSdkScreen::Page::History, nullptr); }

// ---------------------------------------------------------------- cash-out steps

const CashoutStandin::Product* CashoutStandin::FindProduct(int sdkId) {
  for (const Product& p : kProducts)
    if (p.sdk_id == sdkId) return &p;
  return nullptr;
}

bool CashoutStandin::ValidAccount(const std::string& account) {
  if (account.size() < 10 || account.size() > 13) return false;
  // rfind with position 0 can match only at the start, so this is a prefix test; "081234567890"
  // passes it and has 12 digits, within the 10 to 13 allowed.
  if (account.rfind("08", 0) != 0) return false;
  for (unsigned char c : account)
    if (!std::isdigit(c)) return false;
  return true;
}

std::string CashoutStandin::NewTransId() {
  // Unique across runs on one data dir: the history's length and this run's count lead, so even a run
  // with a scripted clock and scripted random never reuses an id the game's ledger has seen.
  const size_t before = History().Entries().size();
  char tail[9];
  std::snprintf(tail, sizeof tail, "%08x", engine::Random::Crypto().NextU32());
  std::string id = "OC" + std::to_string(before + 1) + "-" + std::to_string(++issued_) + "-" +
                   std::to_string(engine::Clock::UnixMillis()) + "-" + tail;
  std::lock_guard<std::mutex> hold(channel_->mu);
  ownIds_.insert(id);
  return id;
}

void CashoutStandin::BeginDebit(const Product& p, const std::string& account,
                                std::function<void(bool, const std::string&)> done) {
  const std::string id = NewTransId();
  // Copied because the job runs after this call has returned, when the caller's references may no
  // longer hold.
  const Product product = p;
  const std::string masked = CashoutHistory::Mask(account);
  std::weak_ptr<CashoutStandin> weak = weak_from_this();
  engine::Log::Info("cash-out stand-in: transaction " + id + " for product " + std::to_string(p.sdk_id));
  OnSdkThread([weak, id, product, masked, done = std::move(done)](CashoutSdkHandler& h) {
    // As the SDK does: look at the balance first, then ask for the debit.
    const std::string balance = h.getBalance("token");
    // Stays 0 when the text is not a number, so an unreadable balance counts as too small.
    double have = 0;
    std::from_chars(balance.data(), balance.data() + balance.size(), have);
    // The && skips handlerPay when the balance is short: "25000" against 30000 tokens is recorded
    // as "refused" without a debit being asked for.
    const bool debited = have >= static_cast<double>(product.tokens) &&
                         h.handlerPay(id, "token", static_cast<double>(product.tokens));
    auto self = weak.lock();
    if (!self) return;
    self->Answer([weak, id, product, masked, debited, done] {
      auto s = weak.lock();
      if (!s) return;
      // Written before `done`, which starts the payout, so the "debited" line comes ahead of the
      // "paid" or refund line that must win in Entries.
      s->History().Append({id, product.sdk_id, product.rupiah, product.tokens, masked, debited ? "debited" : "refused",
                           engine::Clock::UnixSeconds()});
      done(debited, id);
    });
  });
}

void CashoutStandin::BeginRefund(const std::string& transId, const Product& p, std::function<void(bool)> done) {
  const Product product = p;
  std::weak_ptr<CashoutStandin> weak = weak_from_this();
  // Written before the game is asked: a run that ends between the game's refund and its answer leaves
  // "refunding", which the next init finishes as a refund, not as a payout.
  {
    std::string account, last;
    for (const auto& e : History().Entries())
      if (e.trans_id == transId) account = e.account, last = e.status;
    if (last != "refunding")
      History().Append({transId, product.sdk_id, product.rupiah, product.tokens, account, "refunding",
                        engine::Clock::UnixSeconds()});
  }
  OnSdkThread([weak, transId, product, done = std::move(done)](CashoutSdkHandler& h) {
    const bool ok = h.handlerReturn(transId, "token", static_cast<double>(product.tokens));
    auto self = weak.lock();
    if (!self) return;
    self->Answer([weak, transId, product, ok, done] {
      auto s = weak.lock();
      if (!s) return;
      // The masked account is kept from the debit line by the history's fold only for the status; write it again.
      std::string account;
      for (const auto& e : s->History().Entries())
        if (e.trans_id == transId) account = e.account;
      s->History().Append({transId, product.sdk_id, product.rupiah, product.tokens, account,
                           ok ? "refunded" : "refund_refused", engine::Clock::UnixSeconds()});
      done(ok);
    });
  });
}

// Jobs run in the order they were queued, so the handler hears of the close after any debit or
// refund call already waiting.
void CashoutStandin::Closed(bool success) {
  OnSdkThread([success](CashoutSdkHandler& h) {
    h.onCloseSDK(success);
    h.onEvent("onCouponClosed");
  });
}

// With a rate of 0 no number is drawn. Otherwise each call takes the next one from the seeded
// generator, so asking twice for one payout could give two different answers and would shift the
// later ones.
bool CashoutStandin::PayoutFails() { return knobs_.payout_fail_rate > 0 && gen_.Unit() < knobs_.payout_fail_rate; }

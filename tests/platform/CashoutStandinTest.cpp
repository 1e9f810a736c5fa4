// The cash-out SDK stand-in as a player meets it: its screens, the handler called from its own thread
// in the SDK's order (balance, debit, refund on a failed payout, close), and its history file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"
#include "engine/ui/InputField.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"
#include "harness/Harness.h"
#include "ui/LanguageManager.h"
#include "platform/CashoutSdkScreen.h"
#include "platform/CashoutStandin.h"
#include "platform/StandinHost.h"

namespace {

// The game's side, as a recorder: answers on the SDK's thread from a balance of its own.
struct RecordingHandler : CashoutSdkHandler {
  std::mutex mu;
  std::vector<std::string> calls;
  int64_t tokens = 50000;
  bool callsOnMainThread = false;
  std::thread::id mainThread = std::this_thread::get_id();
  const int64_t* frame = nullptr;  // when set, each call is noted with the frame it came on
  void Note(const std::string& c) {
    std::lock_guard<std::mutex> hold(mu);
    calls.push_back(frame ? c + " @" + std::to_string(*frame) : c);
    if (std::this_thread::get_id() == mainThread) callsOnMainThread = true;
  }
  void onInitialized(bool ok) override { Note(std::string("onInitialized ") + (ok ? "true" : "false")); }
  void onCloseSDK(bool ok) override { Note(std::string("onCloseSDK ") + (ok ? "true" : "false")); }
  void onEvent(const std::string& e) override { Note("onEvent " + e); }
  void onCouponStatus(const std::string& id, const std::string& status) override { Note("status " + id + " " + status); }
  std::string getBalance(const std::string& c) override {
    Note("getBalance " + c);
    std::lock_guard<std::mutex> hold(mu);
    return std::to_string(tokens);
  }
  bool handlerPay(const std::string&, const std::string& c, double a) override {
    Note("handlerPay " + c + " " + std::to_string(static_cast<int64_t>(a)));
    std::lock_guard<std::mutex> hold(mu);
    if (a > tokens) return false;
    tokens -= static_cast<int64_t>(a);
    return true;
  }
  bool handlerReturn(const std::string&, const std::string& c, double a) override {
    Note("handlerReturn " + c + " " + std::to_string(static_cast<int64_t>(a)));
    std::lock_guard<std::mutex> hold(mu);
    tokens += static_cast<int64_t>(a);
    return true;
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> hold(mu);
    return calls;
  }
};

class CashoutStandinTest : public ::testing::Test {
 protected:
  CashoutStandinTest() {
    engine::Log::EnableStderr(false);
    // The process id keeps test processes running side by side out of each other's history.
    dir = std::filesystem::temp_directory_path() / ("vostrel-cashout-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CashoutStandin::SetDataDir(dir.string());
    // Comes after SetDataDir, because the path is asked for without arguments and depends on the
    // folder set there. A leftover history would upset the entry counts.
    std::filesystem::remove(CashoutStandin::HistoryFile());
  }
  ~CashoutStandinTest() override {
    sdk.reset();
    CashoutStandin::SetDataDir("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    engine::Log::EnableStderr(true);
  }
  // Tests pass 0.0 or 1.0 so that the payout's outcome is certain and not drawn by chance.
  void Make(double failRate) {
    CashoutStandin::Knobs k;
    k.init_delay_seconds = 0.1;
    k.payout_seconds = 1.0;
    k.payout_fail_rate = failRate;
    sdk = std::make_shared<CashoutStandin>(k);
    sdk->init("", "af", handler);
  }
  // Steps frames until `n` calls were recorded (the SDK thread answers between frames).
  void WaitCalls(size_t n) {
    // Stepping moves game time on, and the sleep gives the SDK's real thread a chance to run.
    // After 200000 rounds, at least 10 seconds of sleeping, it returns without failing, so the
    // caller's own expectation has to report the missing calls.
    for (int i = 0; i < 200000 && handler->Calls().size() < n; ++i) {
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  void StepUntilDone(CashoutSdkScreen* s) {
    // Reads the screen on every round, so it must not be null or closed. OnDone therefore comes
    // after this wait.
    for (int i = 0; i < 200000 && s->working(); ++i) {
      h.Step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  engine::test::Harness h;
  std::filesystem::path dir;
  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
  std::shared_ptr<CashoutStandin> sdk;
};

TEST_F(CashoutStandinTest, AccountNumbersAreCheckedAsEWalletNumbers) {
  // The accepted numbers have 10, 12 and 13 digits and start with 08. The refused ones include the
  // lengths just outside, 9 and 14 digits, and numbers holding anything but digits.
  for (const char* ok : {"0812345678", "081234567890", "0812345678901"}) EXPECT_TRUE(CashoutStandin::ValidAccount(ok)) << ok;
  for (const char* bad : {"", "081234567", "08123456789012", "1812345678", "0812-345678", "08123456a8", "+62812345678"})
    EXPECT_FALSE(CashoutStandin::ValidAccount(bad)) << bad;
}

TEST_F(CashoutStandinTest, ACashOutDebitsFromItsOwnThreadPaysOutAndCloses) {
  Make(0.0);
  WaitCalls(1);
  ASSERT_EQ(handler->Calls(), std::vector<std::string>{"onInitialized true"});
  sdk->startCouponToTarget("653");
  CashoutSdkScreen* s = CashoutSdkScreen::Current();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lblProduct->text, "Tukar 30.000 token dengan Rp\xC2\xA0" "300");
  s->field->SetText("12345");
  s->OnNext();
  EXPECT_EQ(s->page(), CashoutSdkScreen::Page::Account);
  EXPECT_FALSE(s->lblError->text.empty());
  s->field->SetText("081234567890");
  s->OnNext();
  ASSERT_EQ(s->page(), CashoutSdkScreen::Page::Confirm);
  s->OnConfirm();
  StepUntilDone(s);
  EXPECT_TRUE(s->succeeded());
  s->OnDone();
  WaitCalls(5);
  EXPECT_EQ(handler->Calls(), (std::vector<std::string>{"onInitialized true", "getBalance token", "handlerPay token 30000",
                                                        "onCloseSDK true", "onEvent onCouponClosed"}));
  EXPECT_FALSE(handler->callsOnMainThread);
  EXPECT_EQ(handler->tokens, 20000);
  const auto entries = sdk->History().Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].status, "paid");
  EXPECT_EQ(entries[0].account, "0812****7890");
  EXPECT_EQ(entries[0].tokens, 30000);
  EXPECT_FALSE(entries[0].trans_id.empty());
}

// On the game clock (seeded runs) there is no SDK thread: the same calls come on the main thread, each
// on a frame that the game's own steps decide, so two runs see them on the same frames.
TEST_F(CashoutStandinTest, OnTheGameClockTheSameCallsComeOnTheMainThreadOnTheSameFrames) {
  StandinHost::SetAnswersOnGameClock(true);
  auto run = [&] {
    handler = std::make_shared<RecordingHandler>();
    int64_t frame = 0;
    handler->frame = &frame;
    std::filesystem::remove(CashoutStandin::HistoryFile());
    Make(0.0);
    auto step = [&](int n) {
      for (int i = 0; i < n; ++i, ++frame) h.Step();
    };
    step(30);
    sdk->startCouponToTarget("653");
    CashoutSdkScreen* s = CashoutSdkScreen::Current();
    EXPECT_NE(s, nullptr);
    if (!s) return std::vector<std::string>{};
    s->field->SetText("081234567890");
    s->OnNext();
    s->OnConfirm();
    step(200);
    EXPECT_TRUE(s->succeeded());
    s->OnDone();
    step(3);
    EXPECT_TRUE(handler->callsOnMainThread);
    sdk.reset();
    h.Step();
    return handler->Calls();
  };
  const auto first = run(), second = run();
  StandinHost::SetAnswersOnGameClock(false);
  ASSERT_EQ(first.size(), 5u) << ::testing::PrintToString(first);
  EXPECT_EQ(first[0].rfind("onInitialized true @", 0), 0u) << first[0];
  EXPECT_EQ(first[2].rfind("handlerPay token 30000 @", 0), 0u) << first[2];
  EXPECT_EQ(first, second);
}

TEST_F(CashoutStandinTest, AFailedPayoutIsRefundedAndClosesUnsuccessful) {
  Make(1.0);
  WaitCalls(1);
  sdk->startCouponToTarget("654");
  CashoutSdkScreen* s = CashoutSdkScreen::Current();
  ASSERT_NE(s, nullptr);
  handler->tokens = 150000;
  s->field->SetText("081234567890");
  s->OnNext();
  s->OnConfirm();
  StepUntilDone(s);
  EXPECT_FALSE(s->succeeded());
  s->OnDone();
  WaitCalls(6);
  EXPECT_EQ(handler->Calls(), (std::vector<std::string>{"onInitialized true", "getBalance token",
                                                        "handlerPay token 100000", "handlerReturn token 100000",
                                                        "onCloseSDK false", "onEvent onCouponClosed"}));
  EXPECT_EQ(handler->tokens, 150000);
  ASSERT_EQ(sdk->History().Entries().size(), 1u);
  EXPECT_EQ(sdk->History().Entries()[0].status, "refunded");
  // The refund is announced in the history before the game is asked, so a run ended in between is
  // finished as a refund at the next init.
  std::vector<std::string> steps;
  std::ifstream in(CashoutStandin::HistoryFile());
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("\"status\":\"");
    if (at != std::string::npos) steps.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"debited", "refunding", "refunded"}));
}

TEST_F(CashoutStandinTest, TooFewTokensAreNeverDebitedAndEachCashOutHasAFreshId) {
  Make(0.0);
  WaitCalls(1);
  // Less than the 30000 that product 653 costs, so the SDK must refuse from the balance alone.
  handler->tokens = 10000;
  sdk->startCouponToTarget("653");
  CashoutSdkScreen* s = CashoutSdkScreen::Current();
  s->field->SetText("081234567890");
  s->OnNext();
  s->OnConfirm();
  StepUntilDone(s);
  EXPECT_FALSE(s->succeeded());
  s->OnDone();
  h.Step();
  handler->tokens = 60000;
  sdk->startCouponToTarget("653");
  // Fetched again, because the old pointer belongs to the first cash-out's screen.
  s = CashoutSdkScreen::Current();
  ASSERT_NE(s, nullptr);
  s->field->SetText("081234567890");
  s->OnNext();
  s->OnConfirm();
  StepUntilDone(s);
  s->OnDone();
  // Four calls follow or accompany each cash-out: the refused one adds balance, close and event to
  // the start call, and the paid one adds balance, debit, close and event.
  WaitCalls(8);
  const auto calls = handler->Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "handlerPay token 30000"), 1);  // the poor one never asked
  const auto entries = sdk->History().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].status, "refused");
  EXPECT_EQ(entries[1].status, "paid");
  // A refused attempt uses up an id as well; the next cash-out must not take it over.
  EXPECT_NE(entries[0].trans_id, entries[1].trans_id);
}

TEST_F(CashoutStandinTest, AnUnknownProductClosesAtOnceWithoutAScreen) {
  Make(0.0);
  WaitCalls(1);
  sdk->startCouponToTarget("999");
  EXPECT_EQ(CashoutSdkScreen::Current(), nullptr);
  WaitCalls(3);
  // Index 1 comes right after onInitialized, so the close arrived without the balance being asked.
  EXPECT_EQ(handler->Calls()[1], "onCloseSDK false");
}

TEST_F(CashoutStandinTest, AMalformedKeyFailsTheStart) {
  CashoutStandin::Knobs k;
  // Built by hand instead of through Make, which passes a different key. Refusal is reported
  // through onInitialized false, not by an exception from init.
  k.init_delay_seconds = 0;
  sdk = std::make_shared<CashoutStandin>(k);
  sdk->init("short", "af", handler);
  WaitCalls(1);
  EXPECT_EQ(handler->Calls(), std::vector<std::string>{"onInitialized false"});
}

// Every page of the desktop cash-out screen, once per language, says plainly that it sends no money; the
// words come from the game's text table and the figures take the language's separators.
class CashoutSdkGolden : public CashoutStandinTest, public ::testing::WithParamInterface<const char*> {
 protected:
  CashoutSdkGolden() {
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
    LanguageManager::SetStartLanguage(GetParam());
    LanguageManager::Instance()->Setup();
  }
  ~CashoutSdkGolden() override {
    graphics.reset();
    renderer.reset();
  }
  void Expect(const char* page) {
    h.Step(3);
    CashoutSdkScreen* s = CashoutSdkScreen::Current();
    ASSERT_NE(s, nullptr);
    engine::UIText* testMode = s->transform()->Find("Panel/TestMode")->gameObject()->GetComponent<engine::UIText>();
    EXPECT_TRUE(testMode->gameObject()->activeInHierarchy()) << page;
    EXPECT_EQ(testMode->text, LanguageManager::TextOr("string_sdk_test_mode", "?")) << page;
    if (std::string(GetParam()) == "EN")
      for (const std::string& f : engine::test::IndonesianOnScreen()) ADD_FAILURE() << "Indonesian in English: " << f;
    engine::test::ExpectFrameMatchesGolden(*renderer, std::string("cashout_sdk_") + page + "_" + GetParam());
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_P(CashoutSdkGolden, EveryPageSaysItIsATestAndSendsNoMoney) {
  ASSERT_TRUE(graphics);
  Make(0.0);
  WaitCalls(1);
  sdk->startCouponToTarget("653");
  CashoutSdkScreen* s = CashoutSdkScreen::Current();
  ASSERT_NE(s, nullptr);
  s->field->SetText("081234567890");
  Expect("account");
  s->OnNext();
  Expect("confirm");
  s->OnConfirm();
  StepUntilDone(s);
  ASSERT_TRUE(s->succeeded());
  Expect("result");
  s->OnShowHistory();
  Expect("history");
}

INSTANTIATE_TEST_SUITE_P(Languages, CashoutSdkGolden, ::testing::Values("IND", "EN"));

}  // namespace

// A payout left "debited" by an ended run is finished at the next init, before onInitialized; a status
// query answers each transaction's state from the history.
struct LeftOpenCase {
  const char* openStep;   // where the last run left the open transaction
  double failRate;
  const char* finalStep;  // the history's last step for the open payout
  const char* status;     // what queryCoupon then tells
  int64_t tokensAfter;
};

class CashoutStandinLeftOpen : public CashoutStandinTest, public ::testing::WithParamInterface<LeftOpenCase> {};

TEST_P(CashoutStandinLeftOpen, APayoutLeftOpenByTheLastRunEndsAtInitAndTheQueryTellsIt) {
  const LeftOpenCase c = GetParam();
  const CashoutHistory history(CashoutStandin::HistoryFile());
  ASSERT_TRUE(history.Append({"old-paid", 653, 300, 30000, "0812****7890", "debited", 1}));
  ASSERT_TRUE(history.Append({"old-paid", 653, 300, 30000, "0812****7890", "paid", 2}));
  ASSERT_TRUE(history.Append({"open", 653, 300, 30000, "0812****7890", "debited", 3}));
  if (std::string(c.openStep) == "refunding") {
    ASSERT_TRUE(history.Append({"open", 653, 300, 30000, "0812****7890", "refunding", 4}));
  }
  handler->tokens = 20000;  // after the open one's debit
  Make(c.failRate);
  WaitCalls(std::string(c.finalStep) == "refunded" ? 2 : 1);  // the refund comes first
  EXPECT_EQ(handler->Calls().back(), "onInitialized true");
  const auto entries = sdk->History().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].status, c.finalStep);
  EXPECT_EQ(handler->tokens, c.tokensAfter);
  const size_t before = handler->Calls().size();
  for (const char* id : {"old-paid", "open", "never-seen"}) sdk->queryCoupon(id);
  WaitCalls(before + 3);
  const auto calls = handler->Calls();
  ASSERT_EQ(calls.size(), before + 3);
  EXPECT_EQ(calls[before], "status old-paid paid");
  EXPECT_EQ(calls[before + 1], std::string("status open ") + c.status);
  EXPECT_EQ(calls[before + 2], "status never-seen unknown");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, CashoutStandinLeftOpen,
                         ::testing::Values(LeftOpenCase{"debited", 0.0, "paid", "paid", 20000},
                                           LeftOpenCase{"debited", 1.0, "refunded", "refunded", 50000},
                                           // A payout that would succeed never pays a refund under way.
                                           LeftOpenCase{"refunding", 0.0, "refunded", "refunded", 50000}));

// The desktop stand-ins as the game meets them: the mediation SDK's loads, fill and revenue; its video
// over the game (countdown, reward at the end, close button, muted audio, unscaled time); the native
// SDK's own video answered through callback messages; the attribution SDK's device id and event file.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "harness/Harness.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "platform/AttributionStandin.h"
#include "platform/MediationStandin.h"
#include "platform/NativeMessages.h"
#include "platform/NativeSdkStandin.h"
#include "platform/StandinVideo.h"
#include "state/GCache.h"
#include "state/LocalDataTool.h"

namespace {

// Fixture for the tests below. It keeps one harness, whose clock drives the delays, and captures
// the log so that toasts can be counted as lines. The ad manager, the native bridge, the installed
// SDKs, settings, audio and time scale are global, so the constructor and the destructor both put
// shared state back and no test sees what another left.
class StandinsTest : public ::testing::Test {
 protected:
  StandinsTest() {
    engine::Log::EnableStderr(false);
    // The sink holds this and writes to logLines, so the destructor must take it out before the
    // members go.
    engine::Log::SetSink([this](engine::LogLevel, const std::string& s) { logLines.push_back(s); });
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    ADManager::ResetForTests();
    OVUtils::ResetForTests();
    NativeMessages::Clear();
    Platform::ClearSinks();
    // The default group for the tests here. The interstitial test overwrites it with "B" before it
    // starts the mediation.
    LocalDataTool::SetString("AB_InterAd", "A");
  }
  ~StandinsTest() override {
    ADManager::ResetForTests();
    OVUtils::ResetForTests();
    NativeMessages::Clear();
    Platform::ClearSinks();
    h.reset();
    MediationSdk::Install(nullptr);
    NativeSdk::Install(nullptr);
    AttributionSdk::Install(nullptr);
    AttributionStandin::SetDataDir("");
    engine::Settings::Clear();
    engine::Audio::Shutdown();
    engine::Time::setTimeScale(1);
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }

  // Knobs that leave little to chance: a fill rate of 1 fills each load, and the delays are fixed.
  // Only the revenue and the network still vary. The tests' step lengths are worked out from these
  // values, so changing one here means changing those steps too.
  static MediationStandin::Knobs SureFill() {
    MediationStandin::Knobs k;
    k.init_delay_seconds = 0.2;
    k.load_delay_seconds = 2;
    k.fill_rate = 1;
    k.reward_seconds = 15;
    k.inter_seconds = 5;
    k.auto_close_seconds = 1.5;
    k.reward_revenue = 0.01;
    k.revenue_spread = 0.25;
    k.networks = {"Pangle", "Vungle"};
    return k;
  }
  // The mediation stand-in driven by the real controller, ready with one rewarded video.
  void StartMediation(MediationStandin::Knobs k = SureFill()) {
    // The SDK has to be installed before InitMaxAds, so that the controller starts this one. With
    // the default knobs the step is 0.2 + 2 + 0.1 = 2.3 s, enough for the init and the first load
    // with a small margin.
    auto sdk = std::make_shared<MediationStandin>(k);
    MediationSdk::Install(sdk);
    MaxAdsController::Instance()->InitMaxAds("0123456789abcdef", "fedcba9876543210");
    h->StepSeconds(k.init_delay_seconds + k.load_delay_seconds + 0.1);
  }
  // Steps until done() holds or the limit, in seconds counted at a sixtieth per step, is used up.
  // The default 60 allows about 3600 steps. Running out is not reported, so the caller has to
  // check the outcome itself.
  void StepUntil(const std::function<bool()>& done, double limit = 60) {
    for (double t = 0; t < limit && !done(); t += 1.0 / 60.0) h->Step();
  }
  // Toasts are looked for in the captured log: each line containing the text counts once, over the
  // whole test so far.
  int ClosedEarlyToasts() const {
    int n = 0;
    for (auto& l : logLines) n += l.find(ADManager::kClosedEarlyText) != std::string::npos ? 1 : 0;
    return n;
  }
  int NotReadyToasts() const {
    int n = 0;
    for (auto& l : logLines) n += l.find(ADManager::kNotReadyText) != std::string::npos ? 1 : 0;
    return n;
  }

  // Held by pointer so that the destructor can end it at a chosen moment, ahead of the other
  // teardown.
  std::unique_ptr<engine::test::Harness> h = std::make_unique<engine::test::Harness>();
  std::vector<std::string> logLines;
};

// ---- mediation ----

TEST_F(StandinsTest, MediationAdsLoadAfterTheirDelayWithANetworkAndARevenueInRange) {
  auto sdk = std::make_shared<MediationStandin>(SureFill());
  MediationSdk::Install(sdk);
  std::vector<MediationAdInfo> loaded;
  int failed = 0;
  MediationListener l;
  l.OnRewardedAdLoaded = [&](const std::string&, const MediationAdInfo& i) { loaded.push_back(i); };
  l.OnRewardedAdLoadFailed = [&](const std::string&, const MediationErrorInfo&) { ++failed; };
  bool initialised = false;
  l.OnSdkInitialized = [&] { initialised = true; };
  // The listener goes in before InitializeSdk, so the initialised callback has somewhere to
  // arrive.
  sdk->SetListener(l);
  sdk->InitializeSdk();
  // One frame is far shorter than the 0.2 s init delay, which proves that the callback is not made
  // straight away.
  h->Step();
  EXPECT_FALSE(initialised);
  h->StepSeconds(0.3);
  EXPECT_TRUE(initialised);

  sdk->LoadRewardedAd("unit");
  sdk->LoadRewardedAd("unit");  // one ad per unit at a time
  // 1.8 s is just short of the 2 s load delay and the next 0.3 s goes past it. The second request
  // for the same unit must not produce a second ad, hence exactly one entry in the list.
  h->StepSeconds(1.8);
  EXPECT_TRUE(loaded.empty());
  EXPECT_FALSE(sdk->IsRewardedAdReady("unit"));
  h->StepSeconds(0.3);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(sdk->IsRewardedAdReady("unit"));
  EXPECT_EQ(loaded[0].AdUnitIdentifier, "unit");
  EXPECT_TRUE(loaded[0].NetworkName == "Pangle" || loaded[0].NetworkName == "Vungle") << loaded[0].NetworkName;
  // The bounds are the base revenue less and plus the spread: 0.01 * (1 - 0.25) = 0.0075 and 0.01
  // * (1 + 0.25) = 0.0125.
  EXPECT_GE(loaded[0].Revenue, 0.0075);
  EXPECT_LE(loaded[0].Revenue, 0.0125);
  EXPECT_EQ(failed, 0);
}

// With a fill rate of 0 each load fails when its delay ends, so the retry counter shows how far
// the controller has come.
TEST_F(StandinsTest, MediationWithoutFillFailsItsLoadsAndTheControllerRetries) {
  auto k = SureFill();
  k.fill_rate = 0;
  auto sdk = std::make_shared<MediationStandin>(k);
  MediationSdk::Install(sdk);
  MaxAdsController* c = MaxAdsController::Instance();
  c->InitMaxAds("0123456789abcdef", "fedcba9876543210");
  // The init delay, the load delay and a margin: the first load has failed by now, and the retry
  // is still waiting.
  h->StepSeconds(0.2 + 2 + 0.1);
  EXPECT_EQ(c->RewardRetryAttempt, 1);
  h->StepSeconds(2 + 2 + 0.1);  // the retry after 2 s, failing after its load delay
  EXPECT_EQ(c->RewardRetryAttempt, 2);
  EXPECT_FALSE(ADManager::RewardVideoReady());
}

TEST_F(StandinsTest, KnobsComeFromTheSettings) {
  // Only some knobs are set, to show that given values replace the defaults one by one. The
  // offerwall flag is given as the number 1 and has to come out as true.
  engine::Settings::Set({{"standins",
                          {{"mediation", {{"fill_rate", 0.25}, {"load_delay_seconds", 7}, {"networks", {"OnlyNet"}}}},
                           {"native", {{"fill_rate", 0.5}, {"offerwall_ready", 1}}}}}});
  auto m = MediationStandin::KnobsFromSettings();
  EXPECT_DOUBLE_EQ(m.fill_rate, 0.25);
  EXPECT_DOUBLE_EQ(m.load_delay_seconds, 7);
  EXPECT_EQ(m.networks, std::vector<std::string>{"OnlyNet"});
  EXPECT_DOUBLE_EQ(m.reward_seconds, 15);  // default kept
  auto n = NativeSdkStandin::KnobsFromSettings();
  EXPECT_DOUBLE_EQ(n.fill_rate, 0.5);
  EXPECT_TRUE(n.offerwall_ready);
}

TEST_F(StandinsTest, RewardedVideoWatchedToTheEndPaysOnceWithTheGameMutedMeanwhile) {
  StartMediation();
  ASSERT_TRUE(ADManager::RewardVideoReady());
  int paid = 0;
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Respawn, [&] { ++paid; }));
  ASSERT_TRUE(StandinVideo::IsShowing());
  EXPECT_NE(engine::World::Get().FindPath(StandinVideo::kCloseButtonPath), nullptr);
  EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), 0.0f);

  // The game is paused: the video still plays (unscaled time).
  engine::Time::setTimeScale(0);
  h->StepSeconds(14.5);
  EXPECT_TRUE(StandinVideo::IsShowing());
  EXPECT_EQ(paid, 0);
  h->StepSeconds(0.6);  // the end: reward earned, the video closes by itself shortly after
  EXPECT_EQ(paid, 0);
  h->StepSeconds(1.6);
  EXPECT_FALSE(StandinVideo::IsShowing());
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), 1.0f);
  EXPECT_EQ(ADManager::request->ad_source == "Pangle" || ADManager::request->ad_source == "Vungle", true) << ADManager::request->ad_source;
  EXPECT_EQ(ADManager::request->network_id, "0123456789abcdef");

  // Used up, then loaded again by the controller.
  EXPECT_FALSE(ADManager::RewardVideoReady());
  engine::Time::setTimeScale(1);
  h->StepSeconds(2.1);
  EXPECT_TRUE(ADManager::RewardVideoReady());
}

TEST_F(StandinsTest, ClosingTheVideoEarlyWithItsButtonPaysNothing) {
  StartMediation();
  int paid = 0;
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::Sign, [&] { ++paid; }));
  h->StepSeconds(5);
  engine::GameObject* x = engine::World::Get().FindPath(StandinVideo::kCloseButtonPath);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->GetComponent<engine::Button>(), nullptr);
  x->GetComponent<engine::Button>()->Click();
  h->Step();
  EXPECT_FALSE(StandinVideo::IsShowing());
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
  EXPECT_EQ(NotReadyToasts(), 0);
  EXPECT_EQ(ClosedEarlyToasts(), 1) << "the reward needs the whole video";
  EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), 1.0f);
  EXPECT_TRUE(ADManager::mADlock->empty());
}

TEST_F(StandinsTest, VideoThatFailsToDisplayEndsTheRequestUnpaidAndTheNextOneLoads) {
  auto k = SureFill();
  k.display_fail_rate = 1;
  StartMediation(k);
  int paid = 0;
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::WheelMul, [&] { ++paid; }));
  EXPECT_FALSE(StandinVideo::IsShowing());
  h->StepSeconds(0.2);
  EXPECT_EQ(paid, 0);
  EXPECT_EQ(NotReadyToasts(), 1);
  EXPECT_TRUE(ADManager::mADlock->empty());
  h->StepSeconds(2.1);  // reloaded at once after the failure
  EXPECT_TRUE(ADManager::RewardVideoReady());
}

TEST_F(StandinsTest, OnlyOneVideoAtATime) {
  StandinVideoSpec a;
  a.muteAudio = false;
  ASSERT_NE(StandinVideo::Show(a), nullptr);
  // While one video is showing, a second Show is refused with null instead of replacing or
  // queueing it. Once the first has closed, Show works again.
  EXPECT_EQ(StandinVideo::Show(StandinVideoSpec{}), nullptr);
  StandinVideo::Current()->Close();
  h->Step();
  EXPECT_FALSE(StandinVideo::IsShowing());
  EXPECT_NE(StandinVideo::Show(StandinVideoSpec{}), nullptr);
}

TEST_F(StandinsTest, InterstitialClosesAtAnyTimeAndCountsNoVideo) {
  // Set before the controller starts, replacing the "A" from the constructor.
  LocalDataTool::SetString("AB_InterAd", "B");
  StartMediation();
  ASSERT_TRUE(ADManager::InterVideoReady());
  int closed = 0;
  ADManager::PlayInterAD(ADType::Level_B_Inter, [&] { ++closed; });
  ASSERT_TRUE(StandinVideo::IsShowing());
  EXPECT_FALSE(StandinVideo::Current()->Rewarded());
  h->StepSeconds(1);
  StandinVideo::Current()->Close();
  h->Step();
  // The closing callback runs although only 1 s was watched, because nothing depends on the length
  // here. The ad total stays at 0, as it counts rewarded videos and not interstitials.
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
}

// ---- native ----

TEST_F(StandinsTest, NativeSdkVideoPaysThroughItsCallbackMessages) {
  NativeSdkStandin::Knobs k;
  k.load_delay_seconds = 1;
  k.fill_rate = 1;
  k.reward_seconds = 3;
  k.auto_close_seconds = 0.5;
  auto sdk = std::make_shared<NativeSdkStandin>(k);
  NativeSdk::Install(sdk);
  sdk->Start();
  OVApplication::Ensure();
  ADManager::SubscribeNativeEvents();
  EXPECT_FALSE(ADManager::RewardVideoReady());
  h->StepSeconds(1.1);
  ASSERT_TRUE(ADManager::RewardVideoReady());  // no mediation SDK: the native one fills in

  int paid = 0;
  ASSERT_TRUE(ADManager::PlayRewardVideo(ADType::OnlineReward, [&] { ++paid; }));
  ASSERT_TRUE(StandinVideo::IsShowing());
  h->Step(2);
  EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), 0.0f);  // the bridge muted on the start message
  StepUntil([] { return !StandinVideo::IsShowing(); });
  h->Step(2);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(GCache::GetTotalAds(), 1);
  EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), 1.0f);
  EXPECT_EQ(ADManager::request->ad_source, "ovaro_network");
  EXPECT_FALSE(ADManager::RewardVideoReady());  // used up until it loads again
}

TEST_F(StandinsTest, NativeSdkAnswersDeviceQueriesAndTracksEvents) {
  auto sdk = std::make_shared<NativeSdkStandin>(NativeSdkStandin::Knobs{});
  NativeSdk::Install(sdk);
  EXPECT_EQ(OVUtils::GetPackageName(), "tessaly.spin.toss.rewards");
  EXPECT_TRUE(OVUtils::IsNetworkAvailable());
  EXPECT_TRUE(std::regex_match(OVUtils::GetTimeZone(), std::regex(R"(GMT[+-]\d\d:\d\d)"))) << OVUtils::GetTimeZone();
  EXPECT_TRUE(std::regex_match(OVUtils::GetGAID(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << OVUtils::GetGAID();
  EXPECT_FALSE(OVUtils::IsAdjoeReady());
  EXPECT_FALSE(OVUtils::IsOvaroInterVideoReady());
  OVUtils::TrackEvent("game_start");
  OVUtils::TrackRevenue(1, "0.01");
  EXPECT_EQ(sdk->TrackedEvents(), std::deque<std::string>{"game_start"});
  EXPECT_EQ(sdk->TrackedRevenues(), std::deque<std::string>{"1;0.01"});
  // A long session keeps only the newest: memory stays flat however long it plays.
  const size_t n = NativeSdkStandin::kRecentTracked;
  for (size_t i = 0; i < n + 10; ++i) {
    OVUtils::TrackEvent("e" + std::to_string(i));
    OVUtils::TrackRevenue(1, std::to_string(i));
  }
  ASSERT_EQ(sdk->TrackedEvents().size(), n);
  EXPECT_EQ(sdk->TrackedEvents().front(), "e10");
  EXPECT_EQ(sdk->TrackedEvents().back(), "e" + std::to_string(n + 9));
  ASSERT_EQ(sdk->TrackedRevenues().size(), n);
  EXPECT_EQ(sdk->TrackedRevenues().back(), "1;" + std::to_string(n + 9));
}

TEST_F(StandinsTest, TheOfferwallAnswersOnlyOnceTheGameStartedIt) {
  NativeSdkStandin::Knobs k;
  k.offerwall_ready = true;
  k.offerwall_reward = 250;
  auto sdk = std::make_shared<NativeSdkStandin>(k);
  NativeSdk::Install(sdk);
  EXPECT_FALSE(OVUtils::IsAdjoeReady());
  OVUtils::OpenAdjoe();
  h->StepSeconds(1.5);
  EXPECT_EQ(NativeMessages::Pending("_OVLibraryUnity_"), 0u) << "a wall never started pays nothing";
  OVUtils::InitAdjoe("af-1", "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(sdk->OfferwallUser(), "af-1");
  EXPECT_TRUE(OVUtils::IsAdjoeReady());
  OVUtils::OpenAdjoe();
  h->StepSeconds(1.5);
  std::vector<std::string> got;
  NativeMessages::Drain("_OVLibraryUnity_", [&](const std::string&, const std::string& p) { got.push_back(p); });
  EXPECT_EQ(got, std::vector<std::string>{"0#$#250#$#148"});
}

TEST_F(StandinsTest, NativeSdkWithNothingLoadedReportsAnImmediateClose) {
  NativeSdkStandin::Knobs k;
  k.fill_rate = 0;
  auto sdk = std::make_shared<NativeSdkStandin>(k);
  NativeSdk::Install(sdk);
  // Nothing has been loaded, so no video opens and the answer is queued during the call itself,
  // without a step. Whoever waits for the callback therefore still gets one.
  OVUtils::PlayOvaroAds("Sign");
  EXPECT_EQ(NativeMessages::Pending("_OVLibraryUnity_"), 1u);
  std::vector<std::string> got;
  // Drain hands over the method name and the parameter separately. They are joined with a colon
  // here so that one comparison covers both.
  NativeMessages::Drain("_OVLibraryUnity_", [&](const std::string& m, const std::string& p) { got.push_back(m + ":" + p); });
  EXPECT_EQ(got, std::vector<std::string>{"Native_Callback:0#$##$#102"});
}

// ---- attribution ----

class AttributionStandinTest : public StandinsTest {
 protected:
  AttributionStandinTest() {
    // The process id and the test name make the directory unique, so tests running in parallel
    // don't write to each other's event file. It is emptied first in case an earlier process left
    // the same name.
    dir = std::filesystem::path(::testing::TempDir()) / ("vostrel-attr-" + std::to_string(::getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    AttributionStandin::SetDataDir(dir.string());
  }
  // Runs ahead of the base destructor, which then resets the data directory setting.
  ~AttributionStandinTest() override { std::filesystem::remove_all(dir); }
  // Reads the event file from the start on each call. A missing file gives an empty list, and a
  // line that is not complete JSON makes parse throw, which fails the test.
  std::vector<nlohmann::json> FileLines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  std::filesystem::path dir;
};

TEST_F(AttributionStandinTest, EventsAreAppendedOnePerLineWithTimeAndForRevenueCurrencyAndAmount) {
  auto sdk = std::make_shared<AttributionStandin>();
  sdk->SendEvent("new_game_start", {});
  // Moves the clock so that the two events get different times, start and start + 2, and a time
  // stamped only once would show.
  h->StepSeconds(2);
  // The currency and the revenue become the fields "currency" and "amount". The amount is compared
  // as text, so a tiny value such as 0.000015 must not be reformatted.
  sdk->SendEvent("af_purchase", {{"af_currency", "USD"}, {"af_revenue", "0.000015"}, {"af_quantity", "1"}});
  auto lines = FileLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "new_game_start");
  EXPECT_EQ(lines[0]["time"], engine::test::Harness::kDefaultStart);
  EXPECT_EQ(lines[0]["device_id"], sdk->GetAppsFlyerId());
  EXPECT_FALSE(lines[0].contains("amount"));
  EXPECT_EQ(lines[1]["name"], "af_purchase");
  EXPECT_EQ(lines[1]["currency"], "USD");
  EXPECT_EQ(lines[1]["amount"], "0.000015");
  EXPECT_EQ(lines[1]["time"].get<int64_t>(), engine::test::Harness::kDefaultStart + 2);
  EXPECT_EQ(AttributionStandin::EventsFile(), (dir / "analytics.jsonl").string());
}

TEST_F(AttributionStandinTest, DeviceIdIsMadeOncePerInstallationAndKept) {
  auto first = std::make_shared<AttributionStandin>();
  const std::string id = first->GetAppsFlyerId();
  EXPECT_TRUE(std::regex_match(id, std::regex(R"(1767225600000-[1-9]\d{18})"))) << id;
  // The harness and its store live on, so a second object must find the saved id. The nineteen
  // digits at its end would hardly come out the same twice if it made a new one.
  auto again = std::make_shared<AttributionStandin>();  // the next launch, same store
  EXPECT_EQ(again->GetAppsFlyerId(), id);
}

TEST_F(AttributionStandinTest, ConversionReportFollowsTheStartWithTheConfiguredStatus) {
  engine::Settings::Set({{"standins", {{"attribution", {{"af_status", "Non-organic"}, {"media_source", "net"}}}}}});
  auto sdk = std::make_shared<AttributionStandin>();
  std::vector<std::string> reports;
  AttributionListener l;
  l.onConversionDataSuccess = [&](const std::string& s) { reports.push_back(s); };
  sdk->Init("key", "", l);
  sdk->StartSDK();
  // The report is expected about a second after the start: none at 0.5 s, exactly one at 1.1 s.
  h->StepSeconds(0.5);
  EXPECT_TRUE(reports.empty());
  h->StepSeconds(0.6);
  ASSERT_EQ(reports.size(), 1u);
  auto j = nlohmann::json::parse(reports[0]);
  EXPECT_EQ(j["af_status"], "Non-organic");
  EXPECT_EQ(j["media_source"], "net");
  EXPECT_EQ(j["is_first_launch"], true);
  EXPECT_EQ(j["install_time"], "2026-01-01 00:00:00");
  // Asking again brings a second report after the same kind of wait, and this one no longer claims
  // to be the first launch.
  sdk->GetConversionData();
  h->StepSeconds(1.1);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(reports[1])["is_first_launch"], false);
}

TEST_F(AttributionStandinTest, WithoutADataDirEventsStayInMemory) {
  // Undoes the directory set by the fixture before the SDK object is made. The directory itself
  // still exists, so the missing file shows that nothing was written there.
  AttributionStandin::SetDataDir("");
  auto sdk = std::make_shared<AttributionStandin>();
  sdk->SendEvent("game_start", {});
  EXPECT_EQ(sdk->Lines().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
}

}  // namespace

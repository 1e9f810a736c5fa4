// Analytics receivers: every event reaches the attribution SDK (bare) and the native SDK (action 108);
// ad revenue reaches attribution as a USD purchase and the native SDK as "1;" + value; the attribution
// id comes from the SDK; start-up twice never doubles an event; the conversion report marks a
// non-organic install once and never turns it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdsStartup.h"
#include "ads/MaxAdsController.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "harness/Harness.h"
#include "native/AppsFlyerTool.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "platform/NativeMessages.h"
#include "platform/ScriptedAttribution.h"
#include "platform/ScriptedMediationSdk.h"
#include "platform/ScriptedNativeSdk.h"
#include "state/GCache.h"
#include "state/GameConst.h"

namespace {

// Drives the analytics code from start-up to the SDKs and checks what the scripted attribution,
// native and mediation SDKs recorded. The fixture installs all three before each test, so
// AdsStartup::Init, which a test calls itself, finds them in place. Events and revenue enter
// through Platform and are read back from attribution->events and the native SDK's call list,
// while conversion reports enter through the attribution listener and are read back from GCache.
// Sinks, SDK slots, settings and the debug flag are process-wide, so the destructor puts them
// back. ConversionData::Parse is checked without the fixture.
class AnalyticsTest : public ::testing::Test {
 protected:
  AnalyticsTest() {
    engine::Log::EnableStderr(false);
    // Must be set before AdsStartup::Init: the start-up test expects these same strings as the
    // attribution dev key and as MaxAdsController's two unit ids.
    engine::Settings::Set({{"AppsFlyerKey", "abcdefghijklmnopqrstuv"},
                           {"max_reward", "0123456789abcdef"},
                           {"max_inter", "fedcba9876543210"}});
    Platform::ClearSinks();
    OVUtils::ResetForTests();
    attribution = std::make_shared<ScriptedAttribution>();
    AttributionSdk::Install(attribution);
    native = std::make_shared<ScriptedNativeSdk>();
    NativeSdk::Install(native);
    mediation = std::make_shared<ScriptedMediationSdk>();
    MediationSdk::Install(mediation);
  }
  ~AnalyticsTest() override {
    Platform::ClearSinks();
    OVUtils::ResetForTests();
    NativeMessages::Clear();
    // Reset by hand so that the world is destroyed while the three SDKs are still installed; left
    // to the member destructors, it would go only after they were taken out.
    h.reset();
    AttributionSdk::Install(nullptr);
    NativeSdk::Install(nullptr);
    MediationSdk::Install(nullptr);
    engine::Settings::Clear();
    GameConst::IsDebug = false;
    engine::Log::EnableStderr(true);
  }
  // Texts of the track-event calls in call order; filtering by action keeps revenue and other
  // native calls out of the comparison.
  std::vector<std::string> NativeEvents() const {
    std::vector<std::string> out;
    for (auto& c : native->CallsOf(OVUtils::ACTION_VOID_TRACK_EVENT)) out.push_back(c.param);
    return out;
  }

  std::unique_ptr<engine::test::Harness> h = std::make_unique<engine::test::Harness>();
  std::shared_ptr<ScriptedAttribution> attribution;
  std::shared_ptr<ScriptedNativeSdk> native;
  std::shared_ptr<ScriptedMediationSdk> mediation;
};

TEST_F(AnalyticsTest, StartupStartsAttributionAndTheMediationSdkWithTheSettings) {
  // Set before Init, because the attribution debug flag is expected to follow it.
  GameConst::IsDebug = true;
  AdsStartup::Init();
  EXPECT_EQ(attribution->devKey, "abcdefghijklmnopqrstuv");
  EXPECT_EQ(attribution->appId, "");
  EXPECT_TRUE(attribution->debug);
  EXPECT_EQ(attribution->starts, 1);
  EXPECT_EQ(mediation->initCalls, 1);
  EXPECT_EQ(mediation->userId, attribution->deviceId);  // the attribution id, known before the SDK starts
  EXPECT_EQ(MaxAdsController::Instance()->reward_unit_id, "0123456789abcdef");
  EXPECT_EQ(MaxAdsController::Instance()->inters_unit_id, "fedcba9876543210");
  // The part before the dash equals the harness's start time in milliseconds, 1767225600 * 1000.
  EXPECT_EQ(Platform::AppflyersID(), "1767225600000-1234567890123456789");
}

TEST_F(AnalyticsTest, EveryEventReachesBothSdksOnceEvenAfterASecondStartup) {
  AdsStartup::Init();
  // Were the receivers added again here, each event below would arrive twice and the lists would
  // hold four entries instead of two.
  AdsStartup::Init();
  Platform::SendEvent("level_4");
  Platform::SendEvent("inter_stage_5_1");
  ASSERT_EQ(attribution->events.size(), 2u);
  EXPECT_EQ(attribution->events[0].name, "level_4");
  EXPECT_TRUE(attribution->events[0].values.empty());
  EXPECT_EQ(attribution->events[1].name, "inter_stage_5_1");
  EXPECT_EQ(NativeEvents(), (std::vector<std::string>{"level_4", "inter_stage_5_1"}));
  EXPECT_EQ(attribution->starts, 1);
}

TEST_F(AnalyticsTest, RevenueIsAUsdPurchaseForAttributionAndTypeOneForTheNativeSdk) {
  AdsStartup::Init();
  // The amount travels as text and must come back digit for digit; printing it from a number could
  // give 1.5e-05.
  Platform::WorthTrigger("0.000015");
  ASSERT_EQ(attribution->events.size(), 1u);
  EXPECT_EQ(attribution->events[0].name, "af_purchase");
  EXPECT_EQ(attribution->events[0].values,
            (std::map<std::string, std::string>{{"af_currency", "USD"}, {"af_revenue", "0.000015"}, {"af_quantity", "1"}}));
  auto rev = native->CallsOf(OVUtils::ACTION_VOID_TRACK_REVENUE);
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_EQ(rev[0].param, "1;0.000015");
}

TEST_F(AnalyticsTest, RemovedReceiversHearNothingAndOthersKeepTheirOrder) {
  std::vector<std::string> got;
  const int a = Platform::AddEventSink([&](const std::string& n) { got.push_back("a:" + n); });
  // This receiver is still registered when the test body ends and refers to a local; the fixture's
  // destructor clears the sinks before anything else is sent.
  Platform::AddEventSink([&](const std::string& n) { got.push_back("b:" + n); });
  Platform::SendEvent("x");
  Platform::RemoveEventSink(a);
  Platform::RemoveEventSink(12345);  // unknown: nothing
  Platform::SendEvent("y");
  EXPECT_EQ(got, (std::vector<std::string>{"a:x", "b:x", "b:y"}));
}

TEST_F(AnalyticsTest, WithoutAnyReceiverSendingIsHarmlessAndTheIdIsEmpty) {
  Platform::SendEvent("game_start");
  Platform::WorthTrigger("0.01");
  // The attribution SDK is installed here, yet its id is not reachable through Platform until Init
  // has run.
  EXPECT_EQ(Platform::AppflyersID(), "");
}

TEST_F(AnalyticsTest, NonOrganicReportMarksTheInstallOnceAndNeverBack) {
  AdsStartup::Init();
  ASSERT_TRUE(attribution->listener.onConversionDataSuccess);
  EXPECT_TRUE(GCache::IsOrganic());
  struct Case {
    const char* report;
    bool organicAfter;
  };
  // The rows share one stored state, so their order matters: the first five must leave the install
  // organic, the sixth marks it, and the last proves something only because it comes after that.
  const Case cases[] = {
      {R"({"af_status":"Organic","is_first_launch":true})", true},
      {R"({"af_status":"non-organic"})", true},  // exact text only
      {"not json", true},
      {R"({"af_status":5})", true},
      {R"(["Non-organic"])", true},
      {R"({"af_status":"Non-organic","media_source":"ads_network","install_time":"2026-01-01 00:00:00"})", false},
      {R"({"af_status":"Organic"})", false},  // never turned back
  };
  for (const Case& c : cases) {
    attribution->listener.onConversionDataSuccess(c.report);
    EXPECT_EQ(GCache::IsOrganic(), c.organicAfter) << c.report;
  }
}

TEST(ConversionDataParse, ReadsFieldsByNameAndIgnoresOthers) {
  ConversionData d;
  ASSERT_TRUE(ConversionData::Parse(
      R"({"is_first_launch":true,"install_time":"2026-01-02 03:04:05","af_status":"Non-organic","media_source":"x","extra":1})", d));
  EXPECT_TRUE(d.is_first_launch);
  EXPECT_EQ(d.install_time, "2026-01-02 03:04:05");
  EXPECT_EQ(d.af_status, "Non-organic");
  EXPECT_EQ(d.media_source, "x");
  ConversionData bad;
  EXPECT_FALSE(ConversionData::Parse("{", bad));
  EXPECT_FALSE(ConversionData::Parse("", bad));
  // Both failed parses wrote to the same struct, so this covers the two of them.
  EXPECT_EQ(bad.af_status, "");
}

}  // namespace

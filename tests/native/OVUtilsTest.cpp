// The native bridge: parameter formats of the calls, "Y" answers, callback messages parsed and raised
// (and anything else survived), lock keys, the click throttle, the audio around videos, the persistent
// flags and delivery through the "_OVLibraryUnity_" object.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "platform/NativeMessages.h"
#include "platform/ScriptedNativeSdk.h"

namespace {

class OVUtilsTest : public ::testing::Test {
 protected:
  OVUtilsTest() {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel l, const std::string& s) {
      if (l >= engine::LogLevel::Warn) problems.push_back(s);
    });
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    OVUtils::ResetForTests();
    NativeMessages::Clear();
    sdk = std::make_shared<ScriptedNativeSdk>();
    NativeSdk::Install(sdk);
  }
  ~OVUtilsTest() override {
    OVUtils::ResetForTests();
    NativeMessages::Clear();
    NativeSdk::Install(nullptr);
    h.reset();
    engine::Audio::Shutdown();
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }
  struct Raised {
    std::string event, value, key;
    int tag;
  };
  // Subscribes a recorder to every event.
  void RecordAll() {
    auto reward = [this](const char* n) {
      return [this, n](const std::string& v, const std::string& k, int t) { raised.push_back({n, v, k, t}); };
    };
    auto plain = [this](const char* n) {
      return [this, n](const std::string& v, int t) { raised.push_back({n, v, "", t}); };
    };
    OVUtils::OnGetFreeRewardVideoStart->Add(reward("start"));
    OVUtils::OnGetFreeRewardVideoCallback->Add(reward("reward"));
    OVUtils::OnGetFreeRewardVideoClose->Add(reward("close"));
    OVUtils::OnInterstitialVideoStart->Add(plain("inter_start"));
    OVUtils::OnInterstitialVideoClose->Add(plain("inter_close"));
    OVUtils::OnAppFlyerConversionData->Add(plain("conversion"));
    OVUtils::OnMoPubRewardLoadFailedCallBack->Add(plain("load_failed"));
    OVUtils::OnMoPubRewardPlayFailedCallBack->Add(plain("play_failed"));
    OVUtils::OnMoPubLoadConsentDialogFailed->Add(plain("consent_failed"));
    OVUtils::OnMoPubConsentStateChange->Add(plain("consent_change"));
    OVUtils::OnFaceBookLoginCallBack->Add(plain("facebook"));
    OVUtils::OnAdJoeRewardCallBack->Add(plain("adjoe"));
  }

  std::unique_ptr<engine::test::Harness> h = std::make_unique<engine::test::Harness>();
  std::shared_ptr<ScriptedNativeSdk> sdk;
  std::vector<Raised> raised;
  std::vector<std::string> problems;
};

// ---- calls into the SDK ----

TEST_F(OVUtilsTest, ParametersAreJoinedAsTheProtocolSays) {
  // The expected list below is compared by index, so it must keep the order of these calls. Mail
  // fields are joined with '|' and the other pairs with ';', and a bool travels as Y or N. The
  // lock key "Sign" is not sent: PlayHigherEcpmVideo passes on only "Y;unit9".
  OVUtils::SendMail("a@b.c", "Judul", "Isi");
  OVUtils::TrackRevenue(1, "0.000015");
  OVUtils::TrackEvent("level_4");
  OVUtils::SetMopubAdsUnitId("r1", "i1");
  OVUtils::InitOvaroAds("key", "secret");
  OVUtils::InitAdjoe("user", "k");
  OVUtils::Vibrate(200);
  OVUtils::PlayHigherEcpmVideo("Sign", true, "unit9");
  OVUtils::IsLeastOneRewardVideoReady(false, "");
  const std::vector<std::pair<int, std::string>> want = {
      {OVUtils::ACTION_VOID_SENDMAIL, "a@b.c|Judul|Isi"},
      {OVUtils::ACTION_VOID_TRACK_REVENUE, "1;0.000015"},
      {OVUtils::ACTION_VOID_TRACK_EVENT, "level_4"},
      {OVUtils::ACTION_VOID_SET_MOPUB_ADS_UNIT_ID, "r1;i1"},
      {OVUtils::ACTION_VOID_INIT_OVARO_ADS, "key;secret"},
      {OVUtils::ACTION_VOID_INIT_ADJOE, "user;k"},
      {OVUtils::ACTION_VOID_CALLBACK_VIBRATE, "200"},
      {OVUtils::ACTION_VOID_PLAY_HIGHER_REWARDED, "Y;unit9"},
      {OVUtils::ACTION_VOID_LEAST_ONE_HAS_REWARDED, "N;"},
  };
  ASSERT_EQ(sdk->calls.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(sdk->calls[i].action, want[i].first) << i;
    EXPECT_EQ(sdk->calls[i].param, want[i].second) << i;
  }
  // The last call needs an answer and so uses the string-returning entry, although its action
  // constant is named VOID.
  EXPECT_EQ(sdk->calls.back().entry, "retstring");
  EXPECT_EQ(sdk->calls.front().entry, "void");
}

TEST_F(OVUtilsTest, OnlyAnExactYIsYes) {
  const std::pair<const char*, bool> cases[] = {{"Y", true}, {"y", false}, {"Yes", false}, {"", false}, {"N", false}, {" Y", false}};
  for (auto [answer, yes] : cases) {
    // Answers are looked up by action code, so each of the two queries needs its own entry.
    sdk->answers[OVUtils::ACTION_VOID_OVARO_HAS_REWARDED] = answer;
    sdk->answers[OVUtils::ACTION_RETSTR_ADJOE_ISREADY] = answer;
    EXPECT_EQ(OVUtils::IsOvaroRewardVideoReady(), yes) << '"' << answer << '"';
    EXPECT_EQ(OVUtils::IsAdjoeReady(), yes) << '"' << answer << '"';
  }
}

TEST_F(OVUtilsTest, WithoutAnSdkCallsDoNothingAndAnswersAreEmpty) {
  NativeSdk::Install(nullptr);
  OVUtils::TrackEvent("x");
  EXPECT_EQ(OVUtils::GetPackageName(), "");
  EXPECT_FALSE(OVUtils::IsNetworkAvailable());
  // The fixture still holds the SDK that was taken out, so its empty call list shows that nothing
  // reached it afterwards.
  EXPECT_TRUE(sdk->calls.empty());
}

TEST_F(OVUtilsTest, MarketPageOfTheGamesOwnPackageWhenNoneIsGiven) {
  sdk->answers[OVUtils::ACTION_RETSTR_GET_PACKAGENAME] = "tessaly.spin.toss.rewards";
  OVUtils::GotoMarketDetail();
  OVUtils::GotoMarketDetail("other.app");
  auto opened = sdk->CallsOf(OVUtils::ACTION_VOID_GOTO_MARKET_DETAIL);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].param, "tessaly.spin.toss.rewards");
  EXPECT_EQ(opened[1].param, "other.app");
  // One query for two openings: a package given by the caller is passed on without asking the SDK
  // for its own.
  EXPECT_EQ(sdk->CallsOf(OVUtils::ACTION_RETSTR_GET_PACKAGENAME).size(), 1u);
}

TEST_F(OVUtilsTest, CallbackCallStoresItsDelegateAndPassesTheTag) {
  std::vector<std::pair<int, std::string>> got;
  // 77 is the action and 9 the tag. The reply carries them the other way round, tag first and
  // action last, so "9#$#done#$#77" answers this call.
  OVUtils::CallAction_Void_Callback(77, 9, "p", [&](int tag, const std::string& v) { got.push_back({tag, v}); });
  ASSERT_EQ(sdk->calls.size(), 1u);
  EXPECT_EQ(sdk->calls[0].entry, "void_callback");
  EXPECT_EQ(sdk->calls[0].tag, 9);
  OVUtils::Native_Callback("9#$#done#$#77");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<int, std::string>{9, "done"}));
  // Replaced by none: later unknown messages are dropped.
  OVUtils::CallAction_Void_Callback(78, 1);
  OVUtils::Native_Callback("1#$#x#$#78");
  EXPECT_EQ(got.size(), 1u);
}

// ---- callback messages ----

TEST_F(OVUtilsTest, MessagesRaiseTheirEvents) {
  RecordAll();
  // Messages carry no lock key. Starting a video first makes "Sign" the last key, which the start,
  // reward and close events then report.
  OVUtils::PlayOvaroAds("Sign");
  struct Case {
    const char* msg;
    const char* event;
    const char* value;
    int tag;
  };
  // In "3#$#250#$#148" the tag is 3, the value 250 and the action 148. The tag may carry a sign,
  // as -4 and +7 show, and the value may contain spaces or be left blank.
  const Case cases[] = {
      {"3#$#250#$#148", "adjoe", "250", 3},
      {"5#$##$#101", "reward", "", 5},
      {"0#$#{\"af_status\":\"Organic\"}#$#14", "conversion", "{\"af_status\":\"Organic\"}", 0},
      {"-4#$#v#$#100", "start", "v", -4},
      {"2#$#x#$#102", "close", "x", 2},
      {"1#$##$#113", "inter_start", "", 1},
      {"1#$##$#114", "inter_close", "", 1},
      {"1#$#e#$#116", "load_failed", "e", 1},
      {"1#$#e#$#117", "play_failed", "e", 1},
      {"1#$#e#$#121", "consent_failed", "e", 1},
      {"1#$#e#$#122", "consent_change", "e", 1},
      {"1#$#e#$#126", "facebook", "e", 1},
      {"+7#$#a b#$#148", "adjoe", "a b", 7},
  };
  for (const Case& c : cases) {
    raised.clear();
    OVUtils::Native_Callback(c.msg);
    ASSERT_EQ(raised.size(), 1u) << c.msg;
    EXPECT_EQ(raised[0].event, c.event) << c.msg;
    EXPECT_EQ(raised[0].value, c.value) << c.msg;
    EXPECT_EQ(raised[0].tag, c.tag) << c.msg;
    if (raised[0].event == "reward" || raised[0].event == "start" || raised[0].event == "close") {
      EXPECT_EQ(raised[0].key, "Sign") << c.msg;
    }
  }
  // The reward in the second row unlocked the key, and the start and close messages after it did
  // not lock it again.
  EXPECT_TRUE(OVUtils::IsGetFreeUnlocked("Sign"));
}

TEST_F(OVUtilsTest, MalformedMessagesAreDroppedWithALogLineAndNothingRaised) {
  RecordAll();
  int delegateCalls = 0;
  // This delegate takes messages whose action is unassigned. It is set to show that an action
  // which cannot be read is dropped, not passed on as an unknown one.
  OVUtils::last_callback_delegate = [&](int, const std::string&) { ++delegateCalls; };
  // 1 << 20 is 1048576 digits, far beyond any 32-bit integer; it is tried both as tag and as
  // action.
  const std::string huge(1 << 20, '7');
  // 4294967397 is 2^32 + 101, so cutting it to 32 bits would turn it into a reward. The last row
  // gives its length of 12 because a string built from the bare literal would end at the zero byte
  // after the 1.
  const std::vector<std::string> cases = {
      "5#$#101",                  // two fields
      "",                         // one empty field
      "1#$#2#$#3#$#4",            // four fields
      "5#$#x#$#10a",              // action not an integer
      "a#$#x#$#101",              // tag not an integer
      "#$#x#$#101",               // empty tag
      "1#$#x#$#",                 // empty action
      "99999999999#$#x#$#101",    // tag beyond 32 bits
      "1#$#x#$#4294967397",       // action beyond 32 bits (wraps to 101 if parsed loosely)
      "1#$#x#$# 101",             // spaces are not digits
      "1#$#x#$#101 ",
      "0x1#$#x#$#101",
      "+-1#$#x#$#101",
      huge + "#$#x#$#101",
      "1#$#x#$#" + huge,
      std::string("1\0#$#x#$#101", 12),
  };
  for (const std::string& m : cases) {
    problems.clear();
    OVUtils::Native_Callback(m);
    EXPECT_TRUE(raised.empty()) << m.substr(0, 40);
    // One line per message: none would hide the drop, and more would let a broken sender flood the
    // log.
    EXPECT_EQ(problems.size(), 1u) << m.substr(0, 40);
    if (!problems.empty()) {
      // The two huge rows pass only if the message text is shortened before it is logged.
      EXPECT_LT(problems[0].size(), 300u) << "log lines stay short";
    }
  }
  EXPECT_EQ(delegateCalls, 0);
  EXPECT_FALSE(OVUtils::IsGetFreeUnlocked(""));
}

TEST_F(OVUtilsTest, HugeValuesTravelWhole) {
  RecordAll();
  // Only the tag and the action have to fit an integer. The value has no such limit and must
  // arrive uncut, unlike the text of a rejected message in the log.
  const std::string big(200000, 'v');
  OVUtils::Native_Callback("3#$#" + big + "#$#148");
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].value.size(), big.size());
}

TEST_F(OVUtilsTest, UnknownActionGoesToTheLastDelegateOrNowhere) {
  // A well-formed message with an unassigned action is not an error, so unlike the malformed ones
  // it logs no warning.
  OVUtils::Native_Callback("4#$#v#$#999");  // no delegate: nothing, no complaint
  EXPECT_TRUE(problems.empty());
  std::vector<std::pair<int, std::string>> got;
  // One delegate serves unassigned codes in general: 999 and 7 both end up here, each with its own
  // tag and value.
  OVUtils::last_callback_delegate = [&](int tag, const std::string& v) { got.push_back({tag, v}); };
  OVUtils::Native_Callback("4#$#v#$#999");
  OVUtils::Native_Callback("4#$#w#$#7");  // code 7 is not assigned
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<int, std::string>{4, "v"}));
  EXPECT_EQ(got[1], (std::pair<int, std::string>{4, "w"}));
  // A known action never reaches the delegate, even with no handler of its own.
  OVUtils::Native_Callback("4#$#v#$#148");
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(OVUtilsTest, AudioIsSilencedWhileAVideoPlays) {
  engine::Audio::SetGlobalVolume(1.0f);
  // The volume carries over from row to row. 100 mutes, 101 must leave it muted and 102 restores
  // it; then 113 mutes, 117 must leave it muted and 114 restores it. The rows for 101 and 117
  // therefore check that sound stays off, not that they turn it off.
  const std::pair<int, float> cases[] = {{100, 0.0f}, {101, 0.0f}, {102, 1.0f}, {113, 0.0f}, {117, 0.0f}, {114, 1.0f}};
  for (auto [action, volume] : cases) {
    OVUtils::Native_Callback("0#$##$#" + std::to_string(action));
    EXPECT_FLOAT_EQ(engine::Audio::GetGlobalVolume(), volume) << action;
  }
}

// ---- lock keys ----

TEST_F(OVUtilsTest, OnlyTheLastVideosKeyIsUnlockedByAReward) {
  OVUtils::PlayOvaroAds("a");
  OVUtils::PlayOvaroAds("b");
  OVUtils::Native_Callback("0#$##$#101");
  EXPECT_TRUE(OVUtils::IsGetFreeUnlocked("b"));
  EXPECT_FALSE(OVUtils::IsGetFreeUnlocked("a"));
  EXPECT_FALSE(OVUtils::IsGetFreeUnlocked("never"));
  EXPECT_EQ(OVUtils::GetLastRewardVideoLockKey(), "b");
  // Starting "b" again locks it again.
  OVUtils::PlayOvaroInterAds("b");
  EXPECT_FALSE(OVUtils::IsGetFreeUnlocked("b"));
  OVUtils::ClearGetFreeUnlocked();
  EXPECT_TRUE(OVUtils::s_getFreeUnlockedMap->empty());
}

// ---- click throttle ----

TEST_F(OVUtilsTest, CanClickAcceptsOncePerHalfSecondOfRealTimePerKey) {
  EXPECT_TRUE(OVUtils::CanClick("x", 0.5f));
  EXPECT_FALSE(OVUtils::CanClick("x", 0.5f));
  EXPECT_TRUE(OVUtils::CanClick("y", 0.5f));  // keys are apart
  h->StepSeconds(0.3);
  EXPECT_FALSE(OVUtils::CanClick("x", 0.5f));  // a refused click does not move the record
  // 0.3 + 0.25 = 0.55 s have now passed since the accepted click, more than the 0.5 s asked for.
  // Had the refused click restarted the wait, only 0.25 s would count and the next call would
  // fail.
  h->StepSeconds(0.25);
  EXPECT_TRUE(OVUtils::CanClick("x", 0.5f));
  EXPECT_FALSE(OVUtils::CanClick("x", 0.5f));
  // Without arguments the key is "_default_", so the next call, which names that key, hits the
  // same record and is refused.
  EXPECT_TRUE(OVUtils::CanClick());
  EXPECT_FALSE(OVUtils::CanClick("_default_"));
}

// ---- persistent flags ----

TEST_F(OVUtilsTest, OrganicAndFirstIntoFlagsAreStoredAsOneOrZero) {
  // Nothing is stored yet, so these are the defaults, and they differ: not organic, but a first
  // start.
  EXPECT_FALSE(OVUtils::GetOrganic());
  EXPECT_TRUE(OVUtils::GetIsFirstInto());
  OVUtils::SetOrganic(true);
  OVUtils::SetIsFirstInto(false);
  // The fallback of -1 is neither of the stored values, so a key that was never written cannot
  // pass for a 1 or a 0.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("IsPlayerOrganic", -1), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("IsFirstInto", -1), 0);
  EXPECT_TRUE(OVUtils::GetOrganic());
  EXPECT_FALSE(OVUtils::GetIsFirstInto());
  engine::PlayerPrefs::SetInt("IsPlayerOrganic", 2);  // anything but 1 is not organic
  EXPECT_FALSE(OVUtils::GetOrganic());
}

// ---- events ----

TEST_F(OVUtilsTest, HandlersRunInSubscriptionOrderAndChangesApplyFromTheNextRaise) {
  std::vector<std::string> order;
  int second = 0;
  OVUtils::OnAdJoeRewardCallBack->Add([&](const std::string&, int) { order.push_back("first"); });
  second = OVUtils::OnAdJoeRewardCallBack->Add([&](const std::string&, int) {
    order.push_back("second");
    // Subscribing from inside a handler: heard from the next message on.
    OVUtils::OnAdJoeRewardCallBack->Add([&](const std::string&, int) { order.push_back("late"); });
    OVUtils::OnAdJoeRewardCallBack->Remove(second);
  });
  OVUtils::OnAdJoeRewardCallBack->Add([&](const std::string&, int) { order.push_back("third"); });
  OVUtils::Native_Callback("1#$#5#$#148");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
  order.clear();
  OVUtils::Native_Callback("1#$#5#$#148");
  EXPECT_EQ(order, (std::vector<std::string>{"first", "third", "late"}));
}

// ---- the receiving object ----

TEST_F(OVUtilsTest, MessagesPostedToTheObjectArriveOnTheNextFrame) {
  RecordAll();
  OVApplication* app = OVApplication::Ensure();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->gameObject()->name(), "_OVLibraryUnity_");
  EXPECT_EQ(engine::World::Get().FindByName("_OVLibraryUnity_"), app->gameObject());
  // Reply only queues the message. Handlers run inside Step, so nothing may be raised between the
  // two.
  ScriptedNativeSdk::Reply(3, "250", OVUtils::ACTION_VOID_ADJOE_REWARD);
  EXPECT_TRUE(raised.empty());
  h->Step();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].value, "250");

  // It survives a scene change.
  engine::World::Get().ClearScene();
  // A frame passes before the next message is sent, so the reply tests the object after the scene
  // change and not in the middle of it.
  h->Step();
  ScriptedNativeSdk::Reply(4, "1", OVUtils::ACTION_VOID_ADJOE_REWARD);
  h->Step();
  // The list was not cleared, so this is one event from before the scene change and one from after
  // it; a lost object would leave it at 1.
  EXPECT_EQ(raised.size(), 2u);
}

TEST_F(OVUtilsTest, LifecycleMessagesRunTheirActionsAndUnknownMethodsAreDropped) {
  OVApplication::Ensure();
  int background = 0, foreground = 0;
  // Both actions are static and refer to counters local to this test, so they are set back to null
  // at the end, before the counters go away.
  OVApplication::onApplicationDidEnterBackground = [&] { ++background; };
  OVApplication::onApplicationWillEnterForeground = [&] { ++foreground; };
  NativeMessages::Post("_OVLibraryUnity_", "ApplicationDidEnterBackground", "");
  NativeMessages::Post("_OVLibraryUnity_", "ApplicationWillEnterForeground", "");
  // The object exists but the method does not; this message accounts for the single warning
  // counted below.
  NativeMessages::Post("_OVLibraryUnity_", "NoSuchMethod", "1#$#2#$#3");
  NativeMessages::Post("someone_else", "Native_Callback", "3#$#250#$#148");
  h->Step();
  EXPECT_EQ(background, 1);
  EXPECT_EQ(foreground, 1);
  EXPECT_EQ(problems.size(), 1u);
  EXPECT_EQ(NativeMessages::Pending("someone_else"), 1u);  // not this object's mail
  OVApplication::onApplicationDidEnterBackground = nullptr;
  OVApplication::onApplicationWillEnterForeground = nullptr;
}

TEST_F(OVUtilsTest, ASecondApplicationObjectIsRefusedAndStaysInert) {
  RecordAll();
  OVApplication* first = OVApplication::Ensure();
  auto* go = engine::GameObject::Create("another");
  // Adding the component by hand bypasses Ensure. AppInstance must still point to the first one,
  // and the refusal must be logged.
  go->AddComponent<OVApplication>();
  EXPECT_EQ(OVApplication::AppInstance.Get(), first);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems.back(), "LBLibrary: There can be only one instance for OVApplication.");
  ScriptedNativeSdk::Reply(3, "250", OVUtils::ACTION_VOID_ADJOE_REWARD);
  h->Step();
  EXPECT_EQ(raised.size(), 1u);  // delivered once, by the first
}

}  // namespace

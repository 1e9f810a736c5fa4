// The start-up sequence: its order, the first and later launches, the advertising id's late answer,
// the login day, malformed settings leaving one service off, the reminders' fire times and contents,
// the test notification, and the offerwall reward message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"
#include "harness/LogCapture.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "native/SDKManager.h"
#include "platform/AdvertisingId.h"
#include "platform/ScriptedNotifications.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"

namespace {

// 2026-01-01 10:15:42.250 UTC; the device zone is UTC+7 (so local 17:15:42).
constexpr int64_t kNowMs = 1767262542250LL;
// Seconds, not milliseconds: 7 * 3600 = 25200. It goes unchanged to both SetLocalOffsetSeconds and
// FirstFireTime, so the unit has to stay the same in both.
constexpr int32_t kZone = 7 * 3600;

class SDKManagerTest : public ::testing::Test {
 protected:
  SDKManagerTest() {
    engine::Log::EnableStderr(false);
    engine::Settings::Clear();
    SDKManager::ResetProcessState();
    OVUtils::ResetForTests();
    GameHooks::ClearAll();
    Platform::ClearSinks();
    h.clock->SetUnixMillis(kNowMs);
    h.clock->SetLocalOffsetSeconds(kZone);
    LocalNotifications::Install(notes);
    AdvertisingId::Install(adid);
    Platform::AddEventSink([this](const std::string& n) { calls.push_back("event:" + n); });
    SDKManager::hooks->InitOvaroRedeem = [this](const std::string&) { calls.push_back("redeem"); };
    SDKManager::hooks->InitMaxAds = [this](const std::string& r, const std::string& i) {
      calls.push_back("max:" + r + "," + i);
    };
    SDKManager::hooks->SubscribeAdCallbacks = [this] { calls.push_back("ad_callbacks"); };
  }
  ~SDKManagerTest() override {
    SDKManager::ResetProcessState();
    OVUtils::ResetForTests();
    GameHooks::ClearAll();
    Platform::ClearSinks();
    LocalNotifications::Install(nullptr);
    AdvertisingId::Install(nullptr);
    engine::Settings::Clear();
    engine::Log::EnableStderr(true);
  }
  void RunSetup() { SDKManager::Instance()->Setup(); }
  // The calls with the notification service's calls folded in at the point they happened.
  std::vector<std::string> Order() const {
    std::vector<std::string> out;
    for (auto& c : calls)
      if (c.rfind("event:", 0) != 0 || c == "event:new_game_start" || c == "event:game_start") out.push_back(c);
    return out;
  }

  // Declared first, so it exists before the constructor body sets its clock and is destroyed after
  // the other members.
  engine::test::Harness h;
  std::shared_ptr<ScriptedNotifications> notes = std::make_shared<ScriptedNotifications>();
  std::shared_ptr<ScriptedAdvertisingId> adid = std::make_shared<ScriptedAdvertisingId>();
  std::vector<std::string> calls;
};

TEST_F(SDKManagerTest, FirstLaunchRunsTheStepsInOrderCountsTheLoginDayAndMarksTheNewUser) {
  engine::Settings::Set({{"max_reward", "0123456789abcdef"}, {"max_inter", "fedcba9876543210"}});
  SDKManager::hooks->InitMaxAds = [this](const std::string& r, const std::string& i) {
    calls.push_back("max:" + r + "," + i);
    calls.push_back("notes_so_far:" + std::to_string(notes->calls.size()));
  };
  SDKManager::hooks->SubscribeAdCallbacks = [this] {
    calls.push_back("ad_callbacks");
    calls.push_back("notes_so_far:" + std::to_string(notes->calls.size()));
  };
  RunSetup();
  EXPECT_EQ(Order(), (std::vector<std::string>{"redeem", "max:0123456789abcdef,fedcba9876543210", "notes_so_far:0",
                                               "event:new_game_start", "ad_callbacks", "notes_so_far:6"}));
  EXPECT_EQ(LocalDataTool::GetInt("Player_LoginTimes", 0), 1);
  EXPECT_EQ(LocalDataTool::GetInt("app_first_enter", 0), 1);
  EXPECT_TRUE(SDKManager::isNewUser);
  ASSERT_TRUE(GameHooks::startup->isNewUser);
  EXPECT_TRUE(GameHooks::startup->isNewUser());
  // Steps 2 to 10 did not wait for the advertising id.
  EXPECT_EQ(adid->Waiting(), 1u);
  EXPECT_TRUE(SDKManager::idfa->empty());
}

TEST_F(SDKManagerTest, ALaterLaunchSendsGameStartAndASecondSetupInTheSameProcessDoesNothing) {
  LocalDataTool::SetInt("app_first_enter", 1);
  RunSetup();
  RunSetup();
  int starts = 0;
  for (auto& c : calls) starts += c == "event:game_start" || c == "event:new_game_start";
  EXPECT_EQ(starts, 1);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "event:game_start"), calls.end());
  EXPECT_FALSE(SDKManager::isNewUser);
  EXPECT_FALSE(GameHooks::startup->isNewUser());
  EXPECT_EQ(adid->Waiting(), 1u);
}

TEST_F(SDKManagerTest, TheAdvertisingIdAnswerIsKeptAndWritten) {
  RunSetup();
  // The answer arrives after Setup has returned. It must reach both the static field and
  // PlayerPrefs under User_Idfa.
  adid->Answer("4f1c2a9e-0000-4000-8000-00000000abcd", false, "ignored");
  EXPECT_EQ(SDKManager::idfa, "4f1c2a9e-0000-4000-8000-00000000abcd");
  EXPECT_EQ(engine::PlayerPrefs::GetString("User_Idfa", ""), "4f1c2a9e-0000-4000-8000-00000000abcd");
}

TEST_F(SDKManagerTest, AMalformedAdUnitIdLeavesMediationOffWithOneWarningAndTheOtherStepsRun) {
  // Only max_reward is malformed of the two ad unit ids, yet the mediation hook must not run at
  // all: one bad id turns off the pair. The malformed redeemKey likewise skips just the redeem
  // step.
  engine::Settings::Set({{"max_reward", "NOT-HEX"}, {"max_inter", "fedcba9876543210"}, {"redeemKey", "short"}});
  engine::test::LogCapture log;
  RunSetup();
  EXPECT_EQ(Order(), (std::vector<std::string>{"event:new_game_start", "ad_callbacks"}));
  EXPECT_TRUE(log.Has("max_reward is not in the form"));
  EXPECT_TRUE(log.Has("redeemKey is not in the form"));
  // The warning may name the setting but must not repeat its value, so each captured line is
  // searched for it.
  for (auto& l : log.lines) EXPECT_EQ(l.find("NOT-HEX"), std::string::npos) << "a setting's value was logged: " << l;
  EXPECT_EQ(notes->scheduled.size(), 3u);
  EXPECT_EQ(LocalDataTool::GetInt("Player_LoginTimes", 0), 1);
}

// One row of the fire time table. Both the current time and the reminder time are local clock
// times, not UTC.
struct FireCase {
  const char* what;
  int nowHour, nowMinute, nowSecond;
  int hour, minute;
  int dayOffset;  // 0 today, 1 tomorrow
};
// Needs none of the SDKManagerTest setup, since FirstFireTime is handed the time and the zone as
// arguments.
class FireTime : public ::testing::TestWithParam<FireCase> {};

TEST_P(FireTime, TodayBeforeTheMinuteOtherwiseTomorrowKeepingNowsSeconds) {
  const FireCase& c = GetParam();
  // Local midnight of 2026-03-02 in UTC+7 is 2026-03-01 17:00 UTC.
  const int64_t localMidnightUtcMs = (1772409600LL - kZone) * 1000;
  // For 10:15:42 this is (10 * 60 + 15) * 60 + 42 = 36942 seconds after local midnight, plus 250
  // ms so that lost milliseconds show up.
  const int64_t now = localMidnightUtcMs + ((c.nowHour * 60LL + c.nowMinute) * 60 + c.nowSecond) * 1000 + 250;
  // The reminder supplies hour and minute, now supplies seconds and milliseconds: a 12:00 reminder
  // set at 10:15:42.250 is expected at 12:00:42.250.
  const int64_t want = localMidnightUtcMs + c.dayOffset * 86400000LL +
                       ((c.hour * 60LL + c.minute) * 60 + c.nowSecond) * 1000 + 250;
  EXPECT_EQ(SDKManager::FirstFireTime(now, kZone, c.hour, c.minute), want) << c.what;
}

// The 12:00 row fixes the boundary: a reminder for the current minute goes to tomorrow. The
// 00:00:59 row is still the previous date in UTC, so the day has to be taken from local time.
INSTANTIATE_TEST_SUITE_P(
    Reminders, FireTime,
    ::testing::Values(FireCase{"11:59 -> today 12:00", 11, 59, 0, 12, 0, 0},
                      FireCase{"12:00 exactly -> tomorrow", 12, 0, 0, 12, 0, 1},
                      FireCase{"12:30 -> tomorrow", 12, 30, 5, 12, 0, 1},
                      FireCase{"10:15:42 -> 12:00:42 today", 10, 15, 42, 12, 0, 0},
                      FireCase{"22:00 -> 18:00 tomorrow", 22, 0, 0, 18, 0, 1},
                      FireCase{"22:00 -> 21:00 tomorrow", 22, 0, 0, 21, 0, 1},
                      FireCase{"00:00:59 -> 21:00 today", 0, 0, 59, 21, 0, 0}));

TEST_F(SDKManagerTest, NotificationsAreCancelledThenTheChannelAndThreeDailyRemindersAreSet) {
  RunSetup();
  EXPECT_EQ(notes->calls, (std::vector<std::string>{"cancel_all", "channel:vos_push", "handler", "schedule:20001",
                                                    "schedule:20002", "schedule:20003"}));
  ASSERT_EQ(notes->channels.size(), 1u);
  const NotificationChannel& ch = notes->channels[0];
  EXPECT_EQ(ch.name, "Vostrel");
  EXPECT_EQ(ch.description, "Pengingat hadiah harian dan level berikutnya");  // no table: the Indonesian wording
  EXPECT_EQ(ch.importance, "high");
  EXPECT_FALSE(ch.canBypassDnd || ch.canShowBadge || ch.enableLights || ch.enableVibration);
  EXPECT_EQ(ch.lockScreenVisibility, "private");
  // The native SDK was asked for its permanent notification.
  const int hours[] = {12, 18, 21};
  for (int i = 0; i < 3; ++i) {
    const LocalNotification* n = notes->Find(20001 + i);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->channel, "vos_push");
    EXPECT_EQ(n->title, "Vostrel");
    EXPECT_EQ(n->group, "Vos");
    EXPECT_EQ(n->smallIcon, "icon_0");
    EXPECT_EQ(n->largeIcon, "icon_1");
    EXPECT_EQ(n->repeatMillis, 86400000);
    EXPECT_EQ(n->fireTimeMillis, SDKManager::FirstFireTime(kNowMs, kZone, hours[i], 0));
    // Honest reminders: no sums, counts of other players or levels the game does not know.
    EXPECT_EQ(n->text.find_first_of("0123456789"), std::string::npos) << n->text;
    EXPECT_EQ(n->text.find("orang"), std::string::npos) << n->text;
  }
  // 17:15 local: noon and 18:00... noon is tomorrow, 18:00 and 21:00 today.
  EXPECT_GT(notes->Find(20001)->fireTimeMillis, notes->Find(20003)->fireTimeMillis);
}

TEST_F(SDKManagerTest, ReminderTextsComeFromTheLanguageTableWhenItIsThere) {
  SDKManager::hooks->Text = [](const std::string& key) {
    return key == "notify_lucky_wheel" ? "table text" : key == "string_notify_channel" ? "channel text" : key;
  };
  RunSetup();
  EXPECT_EQ(notes->Find(20002)->text, "table text");
  EXPECT_EQ(notes->channels.at(0).description, "channel text");
  EXPECT_FALSE(notes->Find(20001)->text.empty());
  EXPECT_NE(notes->Find(20001)->text, "notify_daily_rewards");  // a missing row falls back, never shows its key
}

TEST_F(SDKManagerTest, TestPushFiresOnceFiveSecondsLaterUnderItsOwnId) {
  SDKManager::Instance()->TestPush();
  const LocalNotification* n = notes->Find(20004);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->fireTimeMillis, kNowMs + 5000);
  EXPECT_EQ(n->repeatMillis, 0);
  EXPECT_EQ(n->title, "Notifikasi tes");
  EXPECT_EQ(n->text, "Vostrel");
  EXPECT_EQ(n->group, "immortal_notification");
  EXPECT_EQ(n->channel, "vos_push");
}

TEST_F(SDKManagerTest, AnOfferwallRewardMessageOpensTheRewardDialogWithItsCountAndJunkIsIgnored) {
  std::vector<int> opened;
  SDKManager::hooks->OpenAdJoeReward = [&](int n) { opened.push_back(n); };
  RunSetup();
  engine::test::LogCapture log;
  OVUtils::Native_Callback("0#$#250#$#148");
  for (const char* junk : {"0#$#25x#$#148", "0#$##$#148", "0#$#99999999999999#$#148", "0#$#-5#$#148", "0#$#0#$#148"}) OVUtils::Native_Callback(junk);
  EXPECT_EQ(opened, (std::vector<int>{250}));
  EXPECT_TRUE(log.Has("is not a positive whole number"));
}

}  // namespace

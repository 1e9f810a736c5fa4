#include "native/SDKManager.h"

#include <charconv>

#include "backend/AdminService.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "foundation/MainThreadManager.h"
#include "native/AppsFlyerTool.h"
#include "native/BuglyTool.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "native/SDKConfig.h"
#include "platform/AdvertisingId.h"
#include "platform/CrashReporter.h"
#include "platform/LocalNotifications.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"

namespace {
constexpr int64_t kDayMillis = 86400000;

// The three daily reminders. The texts are honest: they name only what the game really offers every
// day (the daily rewards, the wheel after a level, the next level), never sums or other players.
struct Reminder {
  int id, hour, minute;
  const char* key;       // language table row
  const char* fallback;  // the Indonesian text when the table is not there
};
constexpr Reminder kReminders[] = {
    {20001, 12, 0, "notify_daily_rewards", "Sudah cek hadiah harianmu? Check-in dan kotak online menunggumu."},
    {20002, 18, 0, "notify_lucky_wheel", "Selesaikan satu level dan putar roda keberuntungan!"},
    {20003, 21, 0, "notify_next_level", "Papan berikutnya sudah berputar. Ayo lanjutkan levelmu!"},
};

// A text of the table through the game's hook, else `fallback` (the Indonesian wording).
std::string TableText(const std::string& key, const std::string& fallback) {
  if (SDKManager::hooks->Text) {
    std::string t = SDKManager::hooks->Text(key);
    if (!t.empty() && t != key) return t;
  }
  return fallback;
}
std::string ReminderText(const Reminder& r) { return TableText(r.key, r.fallback); }
}  // namespace

void SDKManager::Setup() {
  if (St().setupDone) return;
  St().setupDone = true;

  // 1. The advertising id arrives later (or never); the login report waits for it.
  AdvertisingId::Request([](const std::string& id, bool, const std::string&) {
    idfa = id;
    CrashReporter::AddPrivateId(id);
    AdminLogin();
    engine::PlayerPrefs::SetString("User_Idfa", id);
  });
  // 2. Attribution and analytics receivers.
  StartAnalytics();
  // 3. Crash reporter.
  BuglyTool::Init();
  // 4. Main-thread context for work from other threads.
  MainThreadManager::Instance().Init();
  // 5. Login days: "Player_LoginTimes" gates the cash-out tiers and the first-day events.
  PlayerInfo::SetUserLastLoginTime();
  // 6. Native cash-out SDK.
  if (SDKConfig::Check("redeemKey", SDKConfig::Form::Letters16) != SDKConfig::State::Malformed && hooks->InitOvaroRedeem)
    hooks->InitOvaroRedeem(GameConst::redeemKey());
  // 7. Ad mediation.
  {
    const auto r = SDKConfig::Check("max_reward", SDKConfig::Form::Hex16);
    const auto i = SDKConfig::Check("max_inter", SDKConfig::Form::Hex16);
    if (r == SDKConfig::State::Absent || i == SDKConfig::State::Absent)
      engine::Log::Warn("ads: settings max_reward / max_inter missing; the mediation SDK has no unit to fill");
    if (r != SDKConfig::State::Malformed && i != SDKConfig::State::Malformed && hooks->InitMaxAds)
      hooks->InitMaxAds(SDKConfig::max_reward(), SDKConfig::max_inter());
  }
  // 8. Local notifications.
  InitNotification();
  // 9. First-launch detection.
  if (LocalDataTool::GetInt("app_first_enter", 0) == 0) {
    Platform::SendEvent("new_game_start");
    isNewUser = true;
    LocalDataTool::SetInt("app_first_enter", 1);
  } else {
    Platform::SendEvent("game_start");
  }
  GameHooks::startup->owner = &SDKManager::hooks;
  GameHooks::startup->isNewUser = [] { return SDKManager::isNewUser.get(); };
  // 10. Native SDK callbacks.
  InitCallBack();
}

void SDKManager::StartAnalytics() {
  OVApplication::Ensure();
  if (SDKConfig::Check("AppsFlyerKey", SDKConfig::Form::Letters22) != SDKConfig::State::Malformed)
    if (AppsFlyerTool* af = AppsFlyerTool::Instance()) af->Setup();
  // Every event also goes to the native SDK (the phone path runs on every build).
  Platform::RemoveEventSink(St().nativeEventSink);
  Platform::RemoveRevenueSink(St().nativeRevenueSink);
  St().nativeEventSink = Platform::AddEventSink([](const std::string& name) { OVUtils::TrackEvent(name); });
  St().nativeRevenueSink = Platform::AddRevenueSink([](const std::string& usd) { OVUtils::TrackRevenue(1, usd); });
}

// The attribution id is read once, so both reports carry the same value. It may still be empty,
// and the reports are made all the same.
void SDKManager::AdminLogin() {
  const std::string user = Platform::AppflyersID();
  AdminService::ReportDevice(user);
  AdminService::ReportLogin(user);
}

void SDKManager::InitNotification() {
  LocalNotificationService& service = LocalNotifications::Get();
  service.CancelAll();
  OVUtils::OpenStaticNotification();
  NotificationChannel channel;
  channel.id = notificationID;
  channel.name = GameConst::gameName;
  channel.description = TableText("string_notify_channel", "Pengingat hadiah harian dan level berikutnya");
  service.RegisterChannel(channel);
  // A notification shown while the game runs needs nothing more.
  service.SetReceivedHandler([](const LocalNotification& n) {
    engine::Log::Debug("notification shown: " + std::to_string(n.id));
  });
  for (const Reminder& r : kReminders) SendNotication(r.hour, r.minute, GameConst::gameName, ReminderText(r), r.id);
}

// Works in local milliseconds and converts back at the end. Example: now 12645123 with offset
// 25200 gives local 37845123, which is 10:30:45.123. For an 18:00 reminder 1030 is below 1800, so
// it fires today at local 64845123, returned as 39645123. For a 10:30 reminder the two are equal,
// so it fires tomorrow, at 99045123.
int64_t SDKManager::FirstFireTime(int64_t nowMillis, int32_t offsetSeconds, int hour, int minute) {
  const int64_t local = nowMillis + static_cast<int64_t>(offsetSeconds) * 1000;
  // The double remainder rounds down for negative times as well: local -1 gives remainder 86399999
  // and day start -86400000, where a plain % would give 0.
  int64_t dayStart = local - (local % kDayMillis + kDayMillis) % kDayMillis;
  const int64_t intoDay = local - dayStart;
  const int nowHour = static_cast<int>(intoDay / 3600000);
  const int nowMinute = static_cast<int>(intoDay / 60000 % 60);
  const int64_t keptSecondsAndMillis = intoDay % 60000;
  // Hour and minute are packed as in 18:05 to 1805, which keeps clock order because minutes stay
  // below 100. Equality counts as already past.
  if (nowHour * 100 + nowMinute >= hour * 100 + minute) dayStart += kDayMillis;
  const int64_t fireLocal = dayStart + (hour * 60LL + minute) * 60000 + keptSecondsAndMillis;
  return fireLocal - static_cast<int64_t>(offsetSeconds) * 1000;
}

void SDKManager::SendNotication(int hour, int minute, const std::string& title, const std::string& text, int id) {
  LocalNotification n;
  n.id = id;
  n.channel = notificationID;
  n.title = title;
  n.text = text;
  n.smallIcon = "icon_0";
  n.largeIcon = "icon_1";
  n.group = "Vos";
  // Clock and zone offset are read at scheduling time, so the fire time reflects the zone the
  // device is in now.
  n.fireTimeMillis = FirstFireTime(engine::Clock::UnixMillis(), engine::Clock::LocalOffsetSeconds(), hour, minute);
  n.repeatMillis = kDayMillis;
  LocalNotifications::Get().Schedule(n);
}

void SDKManager::TestPush() {
  LocalNotification n;
  n.id = 20004;
  n.channel = notificationID;
  n.title = TableText("string_notify_test", "Notifikasi tes");
  n.text = GameConst::gameName;
  n.smallIcon = "icon_0";
  n.largeIcon = "icon_1";
  n.group = "immortal_notification";
  n.fireTimeMillis = engine::Clock::UnixMillis() + 5000;
  n.repeatMillis = 0;
  LocalNotifications::Get().Schedule(n);
}

void SDKManager::InitCallBack() {
  if (St().callbacksDone) return;
  St().callbacksDone = true;
  if (hooks->SubscribeAdCallbacks) hooks->SubscribeAdCallbacks();
  OVUtils::OnAdJoeRewardCallBack->Add(&SDKManager::OnAdJoeReward);
}

void SDKManager::OnAdJoeReward(const std::string& value, int /*tag*/) {
  int count = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data(), end, count);
  if (value.empty() || ec != std::errc() || ptr != end || count <= 0) {
    engine::Log::Warn("offerwall reward: \"" + value.substr(0, 40) + "\" is not a positive whole number; ignored");
    return;
  }
  if (!hooks->OpenAdJoeReward) {
    engine::Log::Warn("offerwall reward of " + value + ": no reward dialog to show it (AdJoeRewardLayer)");
    return;
  }
  hooks->OpenAdJoeReward(count);
}

void SDKManager::ResetProcessState() {
  GameHooks::Release(GameHooks::startup, &SDKManager::hooks);
  Platform::RemoveEventSink(St().nativeEventSink);
  Platform::RemoveRevenueSink(St().nativeRevenueSink);
  GameContext::Current().Reset<SDKManagerState>();
}

// The desktop notification stand-in: the schedule file in the data dir with first and next fire times,
// replacing by id, cancel-all, a due notification shown once and a daily one moved on, a slot missed
// while the game was not running not shown late, a damaged schedule file, and the timed check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "harness/Harness.h"
#include "harness/LogCapture.h"
#include "platform/LocalNotifications.h"

namespace {
namespace fs = std::filesystem;
constexpr int64_t kNow = 1767225600000LL;  // 2026-01-01 00:00 UTC
constexpr int64_t kDay = 86400000;

// Gives each test an empty folder for the schedule file and a recorder in place of a real desktop
// popup. The clock starts at kNow, so the times passed to Tick and the harness's own time agree.
class DesktopNotificationsTest : public ::testing::Test {
 protected:
  DesktopNotificationsTest() {
    engine::Log::EnableStderr(false);
    std::string tmpl = (fs::temp_directory_path() / "vostrel-notify-XXXXXX").string();
    // mkdtemp replaces the X's inside tmpl itself, so afterwards tmpl holds the real folder name.
    dir = mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~DesktopNotificationsTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    engine::Log::EnableStderr(true);
  }
  // Each call builds a service on the same folder, so a second call acts as the next launch. The
  // callback captures this, so a service must not outlive the fixture.
  std::shared_ptr<DesktopNotifications> Make() {
    return std::make_shared<DesktopNotifications>(dir, [this](const LocalNotification& n) {
      shown.push_back(n.id);
      return true;
    });
  }
  nlohmann::json File() const {
    std::ifstream in(dir + "/notifications.json");
    // With exceptions off, a missing or broken file gives a discarded value instead of a throw,
    // and the is_object check can then fail cleanly.
    return nlohmann::json::parse(in, nullptr, false);
  }
  static LocalNotification Daily(int id, int64_t first) {
    LocalNotification n;
    n.id = id;
    n.channel = "vos_push";
    n.title = "Vostrel";
    n.text = "t" + std::to_string(id);
    n.group = "Vos";
    n.fireTimeMillis = first;
    n.repeatMillis = kDay;
    return n;
  }
  engine::test::Harness h{kNow / 1000};
  std::string dir;
  std::vector<int> shown;
};

TEST_F(DesktopNotificationsTest, TheScheduleFileHoldsEachNotificationWithItsNextFireTimeAndSameIdReplaces) {
  auto s = Make();
  NotificationChannel ch;
  ch.id = "vos_push";
  ch.name = "Vostrel";
  s->RegisterChannel(ch);
  s->Schedule(Daily(20001, kNow + 3600000));
  s->Schedule(Daily(20002, kNow + 7200000));
  s->Schedule(Daily(20001, kNow + 60000));  // again: replaces
  const nlohmann::json j = File();
  ASSERT_TRUE(j.is_object());
  ASSERT_EQ(j["notifications"].size(), 2u);
  EXPECT_EQ(j["notifications"][0]["id"], 20001);
  // Times are passed in milliseconds but stored in seconds: the replacement is 60 seconds after
  // kNow. It also keeps the first position in the list.
  EXPECT_EQ(j["notifications"][0]["next_fire"], (kNow + 60000) / 1000);
  EXPECT_EQ(j["notifications"][0]["repeat_seconds"], 86400);
  EXPECT_EQ(j["notifications"][1]["next_fire"], (kNow + 7200000) / 1000);
  EXPECT_EQ(j["channels"][0]["id"], "vos_push");
  s->CancelAll();
  EXPECT_TRUE(File()["notifications"].empty());
  // A new service (the next launch) reads the schedule back.
  s->Schedule(Daily(20003, kNow + 1000));
  // CancelAll emptied the list before 20003 was added, so exactly one is read back.
  EXPECT_EQ(Make()->Scheduled().size(), 1u);
}

TEST_F(DesktopNotificationsTest, ADueDailyOneIsShownOnceAndMovedOnADayAOneOffOneIsRemoved) {
  auto s = Make();
  std::vector<int> handled;
  s->SetReceivedHandler([&](const LocalNotification& n) { handled.push_back(n.id); });
  s->Schedule(Daily(20001, kNow + 1000));
  LocalNotification once = Daily(20004, kNow + 2000);
  once.repeatMillis = 0;
  s->Schedule(once);
  s->Tick(kNow + 500);
  EXPECT_TRUE(shown.empty());
  // Both are due by now, 1.1 and 0.1 seconds late, and are still shown. The next Tick must show
  // neither again.
  s->Tick(kNow + 2100);
  s->Tick(kNow + 3100);
  EXPECT_EQ(shown, (std::vector<int>{20001, 20004}));
  EXPECT_EQ(handled, shown);
  const nlohmann::json j = File();
  ASSERT_EQ(j["notifications"].size(), 1u);
  // The next time is counted from the planned slot, not from the Tick that showed it, so the daily
  // hour does not drift.
  EXPECT_EQ(j["notifications"][0]["next_fire"], (kNow + 1000 + kDay) / 1000);
}

TEST_F(DesktopNotificationsTest, ASlotMissedWhileTheGameWasNotRunningIsNotShownLate) {
  auto s = Make();
  s->Schedule(Daily(20001, kNow + 1000));
  // Too late to show, unlike the 1.1 seconds above, yet the slot still moves on a day so that
  // tomorrow's reminder is kept.
  s->Tick(kNow + 1000 + 3 * 3600000);  // three hours later
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(File()["notifications"][0]["next_fire"], (kNow + 1000 + kDay) / 1000);
}

TEST_F(DesktopNotificationsTest, ADamagedScheduleFileIsOneLineAndAnEmptySchedule) {
  { std::ofstream(dir + "/notifications.json") << "{ not json"; }
  // Starts before Make, so a warning logged while the service is being built is caught.
  engine::test::LogCapture log;
  auto s = Make();
  EXPECT_TRUE(s->Scheduled().empty());
  EXPECT_TRUE(log.Has("is not a schedule"));
}

TEST_F(DesktopNotificationsTest, TheOnceASecondCheckShowsItWhileTheGameRuns) {
  auto s = Make();
  LocalNotification n = Daily(20004, kNow + 5000);
  n.repeatMillis = 0;
  s->Schedule(n);
  h.StepSeconds(4);
  EXPECT_TRUE(shown.empty());
  // Brings the total to 6.2 seconds. A check that runs once a second must then have come round at
  // least once after the 5 second mark, whatever its phase; nothing here calls Tick directly.
  h.StepSeconds(2.2);
  EXPECT_EQ(shown, (std::vector<int>{20004}));
}

}  // namespace

// The start-up of the real binary: a first launch on a fresh data dir (first-launch event, the first
// login day), a second launch on a first one's data (later-launch event, the reminder schedule with its
// next fire times), and a running game killed with SIGSEGV leaving a crash report that the next launch
// announces.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::RunGame;
using e2e::TempDir;

namespace {
// Passed as the last argument to the RunGame calls in this test file. The longest of those runs
// asks for 5 seconds, so 90 leaves a slow machine plenty of room.
constexpr double kRunBound = 90;

std::vector<std::string> EventNames(const std::string& jsonl) {
  std::vector<std::string> out;
  for (const std::string& line : e2e::Lines(e2e::ReadText(jsonl))) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object()) out.push_back(j.value("name", ""));
  }
  return out;
}
int Count(const std::vector<std::string>& v, const std::string& s) { return static_cast<int>(std::count(v.begin(), v.end(), s)); }

// A launch as a player's start: real time, every outside answer arriving when it comes. Two seconds
// take the start-up past the loading scene with room to spare.
e2e::RunResult LaunchAsAPlayer(const std::string& data, const std::string& scratch) {
  return RunGame({"--headless", "--seconds", "2", "--data-dir", data}, scratch, kRunBound);
}

// What a second launch starts from: the data dir of a first launch, made by a fast one (the same
// start-up, its answers on the game clock), checked to be a first launch's before a case builds on it.
class E2eStartupAfterAFirstLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = RunGame({"--headless", "--fast", "--seconds", "2", "--data-dir", data}, tmp.path(), kRunBound);
    ASSERT_TRUE(first.exitCode && *first.exitCode == 0) << first.described;
    auto events = EventNames(data + "/analytics.jsonl");
    ASSERT_EQ(Count(events, "new_game_start"), 1);
    ASSERT_EQ(Count(events, "game_start"), 0);
  }

  TempDir tmp;
  const std::string data = tmp / "data";
};
}  // namespace

TEST(E2eStartup, AFirstLaunchSendsNewGameStartAndCountsTheFirstLoginDay) {
  TempDir tmp;
  const std::string data = tmp / "data";
  auto first = LaunchAsAPlayer(data, tmp.path());
  ASSERT_TRUE(first.exitCode && *first.exitCode == 0) << first.described;
  auto events = EventNames(data + "/analytics.jsonl");
  EXPECT_EQ(Count(events, "new_game_start"), 1);
  EXPECT_EQ(Count(events, "game_start"), 0);
  auto prefs = e2e::ReadPrefs(data + "/prefs.db");
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)["Player_LoginTimes"], "1");
  EXPECT_EQ((*prefs)["app_first_enter"], "1");
}

TEST_F(E2eStartupAfterAFirstLaunch, ASecondLaunchSendsGameStartOnlyAndKeepsTheReminderSchedule) {
  auto second = LaunchAsAPlayer(data, tmp.path());
  ASSERT_TRUE(second.exitCode && *second.exitCode == 0) << second.described;
  auto events = EventNames(data + "/analytics.jsonl");
  EXPECT_EQ(Count(events, "new_game_start"), 1);
  EXPECT_EQ(Count(events, "game_start"), 1);

  std::string error;
  auto schedule = e2e::ReadJson(data + "/notifications.json", &error);
  ASSERT_TRUE(schedule) << error;
  std::vector<int> ids;
  for (const auto& n : (*schedule)["notifications"]) {
    ids.push_back(n.value("id", 0));
    EXPECT_GT(n.value("next_fire", int64_t{0}), 0) << n.dump();
    EXPECT_EQ(n.value("repeat_seconds", 0), 86400);
  }
  EXPECT_EQ(ids, (std::vector<int>{20001, 20002, 20003}));
  EXPECT_EQ((*schedule)["channels"][0].value("id", ""), "vos_push");
}

TEST(E2eStartup, AGameSentSigsegvLeavesAReportNamingTheSignalWithAStackTrace) {
  TempDir tmp;
  const std::string data = tmp / "data";
  // Started as a ChildProcess because the test needs the pid while the game runs. The 60 seconds
  // asked for exceed the 30 allowed for the first frame, so the game should still be alive when
  // the signal is sent.
  e2e::ChildProcess game("crash", {e2e::BinPath("vostrel"), "--headless", "--seconds", "60", "--data-dir", data},
                         e2e::GameEnv(tmp.path()), tmp.path());
  ASSERT_TRUE(game.Started());
  // The reporter starts with the loading scene: wait for its first frame's log line.
  const double until = e2e::NowSeconds() + 30;
  while (e2e::NowSeconds() < until && e2e::ReadText(data + "/vostrel.log").find("first frame") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loop above ends on the log line or on the deadline alike, so the log is read once more to
  // tell which it was.
  ASSERT_NE(e2e::ReadText(data + "/vostrel.log").find("first frame"), std::string::npos) << game.Describe();
  ASSERT_EQ(::kill(game.Pid(), SIGSEGV), 0);
  auto code = game.Wait(30);
  ASSERT_TRUE(code) << game.Describe();
  // 128 + 11 = 139, the shell's way of reporting death by signal 11. A handler that wrote its
  // report and then exited normally would give another code.
  EXPECT_EQ(*code, 128 + SIGSEGV) << "the game must still die of the signal";

  std::vector<fs::path> reports;
  for (auto& e : fs::directory_iterator(data + "/crashes"))
    if (e.path().extension() == ".txt") reports.push_back(e.path());
  // Must hold before reports[0] is read, and also shows that one crash writes one report.
  ASSERT_EQ(reports.size(), 1u);
  const std::string r = e2e::ReadText(reports[0].string());
  EXPECT_NE(r.find("signal: 11 SIGSEGV"), std::string::npos) << r;
  EXPECT_NE(r.find("version: "), std::string::npos);
  EXPECT_NE(r.find("first frame"), std::string::npos) << "the log's last lines are in the report";
  const size_t trace = r.find("Stack trace");
  ASSERT_NE(trace, std::string::npos) << r;
  // The search starts at the trace heading, so a "main" in the header or in the copied log lines
  // cannot satisfy it.
  EXPECT_NE(r.find("main", trace), std::string::npos) << r.substr(trace);

  // Uses the crashed run's data dir, where the report still lies, and must itself end with 0.
  auto next = RunGame({"--headless", "--null-render", "--fast", "--seconds", "1", "--data-dir", data}, tmp.path(), kRunBound);
  ASSERT_TRUE(next.exitCode && *next.exitCode == 0) << next.described;
  EXPECT_NE(e2e::ReadText(data + "/vostrel.log").find("report from an earlier run is waiting"), std::string::npos);
}

// The built-in player in the real binary: two simulated minutes clear a level and bank its rewards, the report
// tells the run as the store keeps it; a seeded run repeats itself exactly; and (only with
// VOSTREL_E2E_PERF=1) ten simulated minutes take less than half a wall minute.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

using e2e::RunGame;
using e2e::TempDir;

namespace {

// Every field the run report promises (README, the autoplay bot's header).
const char* const kReportFields[] = {"levels_completed", "level",     "stage",          "knives_thrown",
                                     "knives_stuck",     "lives_lost", "bombs_hit",      "gold",
                                     "money",            "sp_level_progress", "videos_watched", "frames",
                                     "sim_seconds",      "wall_seconds", "scene",        "continues",
                                     "restarts",         "longest_idle_seconds"};
// Fields that depend on the machine, not on the game.
const char* const kMachineFields[] = {"wall_seconds", "startup_ms"};

struct BotRun {
  e2e::RunResult run;
  std::optional<nlohmann::json> report;
  std::optional<std::map<std::string, std::string>> prefs;
  std::string error;
};

BotRun PlaySeeded(const TempDir& tmp, const std::string& tag, double simSeconds, double bound,
                  bool watchVideos = false) {
  BotRun b;
  const std::string data = tmp / (tag + "-data"), report = tmp / (tag + "-report.json");
  std::vector<std::string> args = {"--autoplay", "--report", report, "--headless", "--fast", "--null-render",
                                   "--seconds", std::to_string(simSeconds), "--seed", "1", "--data-dir", data};
  if (watchVideos) args.push_back("--bot-ads");
  b.run = RunGame(args, tmp.path(), bound);
  b.report = e2e::ReadJson(report, &b.error);
  b.prefs = e2e::ReadPrefs(data + "/prefs.db");
  return b;
}

int64_t Num(const nlohmann::json& j, const char* k) {
  return j.contains(k) && j[k].is_number() ? j[k].get<int64_t>() : -1;
}

}  // namespace

TEST(E2eAutoplay, TwoSimulatedMinutesClearALevelAndTheReportMatchesTheStore) {
  TempDir tmp;
  auto b = PlaySeeded(tmp, "bot", 120, 110);
  ASSERT_TRUE(b.run.exitCode) << b.run.described;
  ASSERT_EQ(*b.run.exitCode, 0) << b.run.described;
  ASSERT_TRUE(b.report) << b.error;
  const auto& r = *b.report;

  std::string missing;
  for (auto* f : kReportFields)
    if (!r.contains(f)) missing += std::string(" ") + f;
  ASSERT_TRUE(missing.empty()) << "the --autoplay report lacks" << missing
                               << " (is the built-in player installed by the app at start-up, and its report "
                                  "merged into the run report?); report: "
                               << r.dump();

  EXPECT_EQ(Num(r, "frames"), 7200);
  EXPECT_NEAR(r["sim_seconds"].get<double>(), 120.0, 0.01);
  EXPECT_GE(Num(r, "levels_completed"), 1) << r.dump();
  EXPECT_GT(Num(r, "knives_thrown"), 0);
  EXPECT_LE(Num(r, "knives_stuck"), Num(r, "knives_thrown")) << r.dump();
  EXPECT_GE(Num(r, "lives_lost"), Num(r, "bombs_hit")) << "every bomb hit costs a life: " << r.dump();
  for (auto* f : {"lives_lost", "bombs_hit", "videos_watched", "continues", "restarts"})
    EXPECT_GE(Num(r, f), 0) << f;
  const std::string scene = r["scene"].is_string() ? r["scene"].get<std::string>() : "";
  EXPECT_TRUE(scene == "GameScene" || scene == "HomeScene") << "scene " << r["scene"];

  // The report tells the state the store kept, and a cleared level moved the player on.
  ASSERT_TRUE(b.prefs) << "no readable store after the run";
  auto& p = *b.prefs;
  const int64_t storedLevel = p.count("Player_Level") ? std::stoll(p["Player_Level"]) : 1;
  const int64_t storedGold = p.count("Player_Gold") ? std::stoll(p["Player_Gold"]) : 29900;
  EXPECT_EQ(Num(r, "level"), storedLevel);
  EXPECT_EQ(Num(r, "gold"), storedGold);
  EXPECT_GE(storedLevel, 1 + Num(r, "levels_completed")) << r.dump();
  // A cleared level's rim rewards are banked when its reward dialog is closed; the first level's
  // targets carry gold, so a run that went on past that dialog holds more than a new player's 29900.
  EXPECT_GT(storedGold, 29900) << "the first level's rewards were never banked: did the run stall on the level "
                                  "reward dialog? report: "
                               << r.dump();
  EXPECT_EQ(p["PlayerGuideStep__4Bool"], "True") << "the bot went past the tutorial without finishing it";
  std::printf("[ autoplay ] %s (%.1f wall s for the process)\n", r.dump().c_str(), b.run.wallSeconds);
}

// The built-in player plays on past the crowded, wildly turning targets of level 10 (where it once
// stood idle for good), and the play screen never waits long for a throw.
TEST(E2eAutoplay, WithVideosItPlaysPastLevelTenAndNeverStandsIdle) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "fifty simulated minutes: release builds only (the sanitizers make it ten times slower)";
#endif
  TempDir tmp;
  auto b = PlaySeeded(tmp, "long", 3000, 110, true);
  ASSERT_TRUE(b.run.exitCode && *b.run.exitCode == 0) << b.run.described;
  ASSERT_TRUE(b.report) << b.error;
  const auto& r = *b.report;
  EXPECT_GT(Num(r, "level"), 10) << r.dump();
  ASSERT_TRUE(r.contains("longest_idle_seconds") && r["longest_idle_seconds"].is_number()) << r.dump();
  EXPECT_LT(r["longest_idle_seconds"].get<double>(), 30.0) << r.dump();
  EXPECT_GT(r["longest_idle_seconds"].get<double>(), 0.0) << "a playable screen was seen: " << r.dump();
}

// A store already at level 10 (where the player once stopped throwing for good at stage 10-4 on this
// seed): the bot plays on past the level, and no stretch of the play screen goes without a throw for long.
TEST(E2eAutoplay, FromAStoreAtLevelTenSeedSevenPlaysPastTheLevel) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "fifty minutes of simulated play: release builds only";
#endif
  TempDir tmp;
  const std::string data = tmp / "data", report = tmp / "report.json";
  auto first = RunGame({"--headless", "--null-render", "--fast", "--seconds", "1", "--seed", "7", "--data-dir", data},
                       tmp.path(), 60);
  ASSERT_TRUE(first.exitCode && *first.exitCode == 0) << first.described;
  ASSERT_TRUE(e2e::SetIntPref(data + "/prefs.db", "Player_Level", 10));
  auto run = RunGame({"--autoplay", "--bot-ads", "--report", report, "--headless", "--fast", "--null-render", "--seconds",
                      "3000", "--seed", "7", "--data-dir", data},
                     tmp.path(), 120);
  ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
  std::string error;
  auto r = e2e::ReadJson(report, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_GT(Num(*r, "level"), 10) << r->dump();
  EXPECT_GT(Num(*r, "knives_thrown"), 300) << r->dump();
  ASSERT_TRUE(r->contains("longest_idle_seconds")) << r->dump();
  EXPECT_LT((*r)["longest_idle_seconds"].get<double>(), 30.0) << r->dump();
}

TEST(E2eAutoplay, TheSameSeedPlaysTheSameGame) {
  // --seed fixes the random sources and the wall clock's start, so two runs in fresh data dirs end in
  // the same report (apart from machine timings) and the same store.
  TempDir tmp;
  auto a = PlaySeeded(tmp, "a", 30, 100);
  auto b = PlaySeeded(tmp, "b", 30, 100);
  ASSERT_TRUE(a.run.exitCode && *a.run.exitCode == 0) << a.run.described;
  ASSERT_TRUE(b.run.exitCode && *b.run.exitCode == 0) << b.run.described;
  ASSERT_TRUE(a.report && b.report) << a.error << b.error;
  auto ra = *a.report, rb = *b.report;
  for (auto* f : kMachineFields) {
    ra.erase(f);
    rb.erase(f);
  }
  EXPECT_EQ(ra, rb) << "first:  " << ra.dump() << "\nsecond: " << rb.dump();
  ASSERT_TRUE(a.prefs && b.prefs);
  EXPECT_EQ(*a.prefs, *b.prefs);
}

TEST(E2ePerf, SixHundredSimulatedSecondsOfAutoplayInUnderThirtyWallSeconds) {
  const char* on = std::getenv("VOSTREL_E2E_PERF");
  if (!on || std::string(on) != "1") GTEST_SKIP() << "set VOSTREL_E2E_PERF=1 to run the performance check";
  TempDir tmp;
  auto b = PlaySeeded(tmp, "perf", 600, 115);
  ASSERT_TRUE(b.run.exitCode) << b.run.described;
  ASSERT_EQ(*b.run.exitCode, 0) << b.run.described;
  ASSERT_TRUE(b.report) << b.error;
  const double loop = b.report->value("wall_seconds", -1.0);
  std::printf("[ perf ] 600 simulated s: %.2f wall s for the process, %.2f s in the frame loop\n",
              b.run.wallSeconds, loop);
  ::testing::Test::RecordProperty("process_wall_seconds", std::to_string(b.run.wallSeconds));
  ::testing::Test::RecordProperty("loop_wall_seconds", std::to_string(loop));
  EXPECT_TRUE(b.report->contains("levels_completed")) << "the run was not played by the bot: " << b.report->dump();
  EXPECT_LT(b.run.wallSeconds, 30.0);
}

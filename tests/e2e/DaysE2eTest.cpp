// The UTC+8 day in the real binary, as a player moves the device clock: one data dir played by the
// built-in player through a table of --clock-start values (back into a played day, back to a day never
// played, forward a day then back, before 1970, after 2038), and one session that runs over midnight.
// The store is the judge: a daily reward is counted under the day it was paid on, so a day key of a day
// that was never the latest one seen, a count over the day's allowance, or a second check-in of a day
// would each show a reward paid twice.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "e2e/E2eKit.h"
#include "foundation/GameTools.h"
#include "state/G_Configs.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kD0 = 1772380800;  // a UTC+8 day begins (16:00 UTC)

struct DailyCounts {
  std::map<int64_t, int> online, floating, special, videos, checkIns;
};

// The per-day counts the store keeps ("daily_onelinebox_<day>", ...), by day stamp.
DailyCounts Daily(const std::map<std::string, std::string>& prefs) {
  static const std::regex day("^(daily_onelinebox|DayFloatTimes|DaySpLevelTimes|daily_ads|daily_sign)_(-?[0-9]+)(Bool)?$");
  DailyCounts d;
  for (const auto& [key, value] : prefs) {
    std::smatch m;
    if (!std::regex_match(key, m, day)) continue;
    const int64_t stamp = std::stoll(m[2]);
    const std::string what = m[1];
    const int n = what == "daily_sign" ? (value == "True" ? 1 : 0) : std::stoi(value);
    (what == "daily_onelinebox" ? d.online
     : what == "DayFloatTimes"  ? d.floating
     : what == "DaySpLevelTimes" ? d.special
     : what == "daily_ads"       ? d.videos
                                 : d.checkIns)[stamp] = n;
  }
  return d;
}

std::set<int64_t> Days(const DailyCounts& d) {
  std::set<int64_t> s;
  for (const auto* m : {&d.online, &d.floating, &d.special, &d.videos, &d.checkIns})
    for (const auto& [day, n] : *m) s.insert(day);
  return s;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int kShorter = 3;  // under the sanitizers every run is ten times slower: shorter days of play
#else
constexpr int kShorter = 1;
#endif

e2e::RunResult Play(const std::string& data, const std::string& report, int64_t clock, int seconds,
                    const std::string& scratch) {
  return e2e::RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
                       "--clock-start=" + std::to_string(clock), "--seconds", std::to_string(seconds), "--data-dir",
                       data, "--report", report},
                      scratch, 120);
}

void ExpectStoreClean(const std::string& data, const std::string& scratch) {
  const auto check = e2e::Run("check", {e2e::BinPath("vostrel"), "--check-store", data}, e2e::GameEnv(scratch),
                              scratch, 60);
  ASSERT_TRUE(check.exitCode) << check.described;
  EXPECT_EQ(*check.exitCode, 0) << check.out;
}

TEST(E2eDays, AClockSetBackOrForwardNeverPaysADailyRewardTwice) {
  struct Step {
    const char* what;
    int64_t clock;
    int seconds;
    int64_t day;  // the day the rewards count on: the latest UTC+8 day seen
  };
  const int64_t k2040 = 2240524800;  // 2040-12-31 16:00 UTC, past the 32-bit end of time
  const Step steps[] = {
      {"first day", kD0 + 3600, 1200, kD0},
      {"next day", kD0 + kDay + 600, 1200, kD0 + kDay},
      {"back into a played day", kD0 + 7200, 600, kD0 + kDay},
      {"back to a day never played", kD0 - 5 * kDay, 600, kD0 + kDay},
      {"forward a day", kD0 + 2 * kDay + 60, 600, kD0 + 2 * kDay},
      {"then back a day", kD0 + kDay + 3600, 600, kD0 + 2 * kDay},
      {"before 1970", -10 * kDay, 600, kD0 + 2 * kDay},
      {"after 2038", k2040, 600, GameTools::DayStampOf(k2040)},
      {"back from past 2038", kD0 + 3 * kDay, 600, GameTools::DayStampOf(k2040)},
  };
  e2e::TempDir tmp("vostrel-days");
  const std::string data = tmp / "data", report = tmp / "report.json";
  std::set<int64_t> latestDays;
  int checkIns = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const bool newDay = latestDays.insert(s.day).second;
    const auto run = Play(data, report, s.clock, s.seconds / kShorter, tmp.path());
    ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
    ExpectStoreClean(data, tmp.path());

    std::string error;
    const auto r = e2e::ReadJson(report, &error);
    ASSERT_TRUE(r) << error;
    // The check-in of a day is claimed once; a clock set back finds today's already claimed.
    EXPECT_EQ((*r)["check_ins"].get<int>(), newDay ? 1 : 0) << r->dump();
    checkIns += newDay ? 1 : 0;

    const auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
    ASSERT_TRUE(prefs) << error;
    const DailyCounts d = Daily(*prefs);
    // Rewards count only on days that were the latest seen: never on a day the clock was set back to.
    EXPECT_EQ(Days(d), latestDays);
    for (const auto& [day, n] : d.online) EXPECT_LE(n, G_Configs::OnlineBoxCount) << "online boxes of " << day;
    for (const auto& [day, n] : d.floating) EXPECT_LE(n, G_Configs::FloatBoxLimit) << "floating boxes of " << day;
    for (const auto& [day, n] : d.special) EXPECT_LE(n, G_Configs::SplevelMaxTimeOneDay) << "special levels of " << day;
    for (const auto& [day, n] : d.checkIns) EXPECT_EQ(n, 1) << "check-in of " << day;
    EXPECT_EQ(prefs->count("user_sign_days") ? prefs->at("user_sign_days") : "", std::to_string(checkIns));
    EXPECT_EQ(GameTools::DayStampOf(std::stoll(prefs->at(GameTools::kLatestTimeKey))), s.day);
  }
}

TEST(E2eDays, ADayThatBeginsInPlayReopensEveryDailyReward) {
  // 2000 s before a UTC+8 midnight, 1500 s after it: the first day's special levels run out.
  e2e::TempDir tmp("vostrel-days");
  const std::string data = tmp / "data", report = tmp / "report.json";
  const int64_t midnight = kD0 + kDay;
  const auto run = Play(data, report, midnight - 2000, 3500, tmp.path());
  ASSERT_TRUE(run.exitCode && *run.exitCode == 0) << run.described;
  ExpectStoreClean(data, tmp.path());
  std::string error;
  const auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  const DailyCounts d = Daily(*prefs);
  for (const int64_t day : {kD0, midnight}) {
    SCOPED_TRACE("day " + std::to_string(day));
    EXPECT_GE(d.online.count(day) ? d.online.at(day) : 0, 1) << "online boxes";
    EXPECT_GE(d.floating.count(day) ? d.floating.at(day) : 0, 1) << "floating boxes";
    EXPECT_GE(d.special.count(day) ? d.special.at(day) : 0, 1) << "special level entries";
    EXPECT_GE(d.videos.count(day) ? d.videos.at(day) : 0, 1) << "videos";
    EXPECT_EQ(d.checkIns.count(day) ? d.checkIns.at(day) : 0, 1) << "check-in";
  }
  // More special levels than one day allows: the second day's entries were given in play.
  const int special = (d.special.count(kD0) ? d.special.at(kD0) : 0) + (d.special.count(midnight) ? d.special.at(midnight) : 0);
  EXPECT_GT(special, G_Configs::SplevelMaxTimeOneDay) << "special levels over the two days";
}

}  // namespace

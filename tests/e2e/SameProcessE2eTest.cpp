// A new game is a new context: a seeded session played twice in one process reports exactly what a fresh
// process reports. Whatever a game leaves behind for the next one (in any folder) shows up here as a
// difference between the reports.
#include <gtest/gtest.h>

#include <string>

#include "app/App.h"
#include "app/Options.h"
#include "e2e/E2eKit.h"

namespace {

constexpr const char* kSeconds = "300";  // two levels, a special level, check-in, online boxes, videos

// The report without what measures the machine rather than the game.
nlohmann::json GameFacts(const std::string& path) {
  std::string error;
  std::optional<nlohmann::json> r = e2e::ReadJson(path, &error);
  EXPECT_TRUE(r) << error;
  if (!r) return {};
  r->erase("wall_seconds");
  r->erase("startup_ms");
  r->erase("rss_end_kib");
  return *r;
}

nlohmann::json PlayHere(const e2e::TempDir& tmp, const std::string& name) {
  app::Options o;
  o.headless = o.fast = o.nullRender = o.autoplay = o.botAds = true;
  o.seed = 1;
  o.seconds = std::stod(kSeconds);
  o.dataDir = tmp / (name + "-data");
  o.report = tmp / (name + ".json");
  {
    app::App game(o);
    EXPECT_EQ(game.Run(), 0) << name;
  }
  return GameFacts(o.report);
}

TEST(SameProcessE2e, ASeededSessionPlayedTwiceInOneProcessReportsWhatAFreshProcessDoes) {
  e2e::TempDir tmp;
  const auto fresh = e2e::RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
                                   "--seconds", kSeconds, "--data-dir", tmp / "fresh-data", "--report",
                                   tmp / "fresh.json"},
                                  tmp.path(), 120);
  ASSERT_TRUE(fresh.exitCode && *fresh.exitCode == 0) << fresh.described;
  const nlohmann::json expected = GameFacts(tmp / "fresh.json");
  ASSERT_GT(expected.value("levels_completed", 0), 0) << "the session plays too little to show anything";

  const nlohmann::json first = PlayHere(tmp, "first");
  const nlohmann::json second = PlayHere(tmp, "second");
  EXPECT_EQ(first.dump(1), expected.dump(1)) << "the first game in this process differs from a fresh process";
  EXPECT_EQ(second.dump(1), expected.dump(1)) << "the second game kept something of the first";
}

}  // namespace

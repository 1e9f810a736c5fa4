// A new game is a new context: a seeded session played twice in one process ends exactly as in a fresh
// process: the same report, the same store, the same analytics events and cash-outs. Whatever a game
// leaves behind for the next one (in any folder) shows up here as a difference.
#include <gtest/gtest.h>

#include <map>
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
  return *r;
}

// Everything a game leaves on disk that the game decided: the report's facts, the store, the analytics
// events and the cash-out history.
nlohmann::json Outcome(const e2e::TempDir& tmp, const std::string& name) {
  nlohmann::json out;
  out["report"] = GameFacts(tmp / (name + ".json"));
  std::string error;
  const auto store = e2e::ReadPrefs(tmp / (name + "-data") + "/prefs.db", &error);
  EXPECT_TRUE(store) << name << ": " << error;
  out["store"] = store ? nlohmann::json(*store) : nlohmann::json();
  out["analytics"] = e2e::Lines(e2e::ReadText(tmp / (name + "-data") + "/analytics.jsonl"));
  out["cashouts"] = e2e::Lines(e2e::ReadText(tmp / (name + "-data") + "/cashout_history.jsonl"));
  return out;
}

// The first difference between two outcomes, by part and key (the dump of a whole store is unreadable).
std::string FirstDifference(const nlohmann::json& got, const nlohmann::json& want) {
  for (const char* part : {"report", "store", "analytics", "cashouts"}) {
    const nlohmann::json patch = nlohmann::json::diff(want[part], got[part]);
    if (!patch.empty()) return std::string(part) + ": " + patch.dump().substr(0, 600);
  }
  return "";
}

void PlayHere(const e2e::TempDir& tmp, const std::string& name) {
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
}

TEST(SameProcessE2e, ASeededSessionPlayedTwiceInOneProcessReportsWhatAFreshProcessDoes) {
  e2e::TempDir tmp;
  const auto fresh = e2e::RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
                                   "--seconds", kSeconds, "--data-dir", tmp / "fresh-data", "--report",
                                   tmp / "fresh.json"},
                                  tmp.path(), 120);
  ASSERT_TRUE(fresh.exitCode && *fresh.exitCode == 0) << fresh.described;
  const nlohmann::json expected = Outcome(tmp, "fresh");
  ASSERT_GT(expected["report"].value("levels_completed", 0), 0) << "the session plays too little to show anything";
  ASSERT_FALSE(expected["store"].empty());
  ASSERT_FALSE(expected["analytics"].empty()) << "the session sends no analytics event to compare";

  PlayHere(tmp, "first");
  PlayHere(tmp, "second");
  const nlohmann::json first = Outcome(tmp, "first");
  const nlohmann::json second = Outcome(tmp, "second");
  EXPECT_EQ(FirstDifference(first, expected), "") << "the first game in this process differs from a fresh process";
  EXPECT_EQ(FirstDifference(second, expected), "") << "the second game kept something of the first";
}

}  // namespace

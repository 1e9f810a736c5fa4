// The daily rewards in the real binary: a new player in check-in group "B" whom the built-in player
// plays for 2000 simulated seconds, watching videos, claims the check-in, opens online boxes and is paid
// floating boxes, and the analytics log holds their events.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/E2eKit.h"
#include "engine/store/PlayerPrefs.h"

using e2e::RunGame;
using e2e::TempDir;

namespace {

int Num(const nlohmann::json& j, const char* k) { return j.contains(k) && j[k].is_number() ? j[k].get<int>() : -1; }

bool Logged(const std::string& analytics, const std::string& name) {
  for (const std::string& line : e2e::Lines(analytics))
    if (line.find("\"name\":\"" + name + "\"") != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(E2eRewards, AGroupBPlayerCollectsTheDailyRewardsInTwoThousandSeconds) {
  TempDir tmp;
  const std::string data = tmp / "data", report = tmp / "report.json";
  std::filesystem::create_directories(data);
  // A fresh store that holds only the check-in group, written by the store itself.
  ASSERT_EQ(engine::PlayerPrefs::Open(data + "/prefs.db"), "");
  engine::PlayerPrefs::SetString("AB_Sign", "B");
  engine::PlayerPrefs::Close();

  auto run = RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1", "--seconds",
                      "2000", "--data-dir", data, "--report", report},
                     tmp.path(), 240);
  ASSERT_TRUE(run.exitCode) << run.described;
  ASSERT_EQ(*run.exitCode, 0) << run.described;
  std::string error;
  auto r = e2e::ReadJson(report, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_GE(Num(*r, "check_ins"), 1) << r->dump();
  EXPECT_GE(Num(*r, "online_boxes"), 3) << r->dump();
  EXPECT_GE(Num(*r, "float_boxes_paid"), 1) << r->dump();
  EXPECT_GE(Num(*r, "fragments"), 10) << "the first check-in alone pays 10: " << r->dump();
  EXPECT_LE(Num(*r, "float_boxes_paid"), 30) << "never more than 30 a day";

  const std::string analytics = e2e::ReadText(data + "/analytics.jsonl");
  for (const char* e : {"day7_check_ad_watch", "countdown_click", "floatbox_click"})
    EXPECT_TRUE(Logged(analytics, e)) << e;
}

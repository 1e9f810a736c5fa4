// The bonus modes in the real binary: a fresh player with the built-in player watching videos plays 1500
// simulated seconds; the wheel opened after every boss is spun, the door's special level is played,
// and both show in the analytics log.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/E2eKit.h"

using e2e::RunGame;
using e2e::TempDir;

TEST(E2eBonus, AFreshPlayerSpinsAWheelAfterEveryBossAndPlaysTheSpecialLevel) {
  TempDir tmp;
  const std::string data = tmp / "data", report = tmp / "report.json";
  const auto run = RunGame({"--headless", "--fast", "--null-render", "--autoplay", "--bot-ads", "--seed", "1",
                            "--seconds", "1500", "--data-dir", data, "--report", report},
                           tmp.path(), 240);
  ASSERT_TRUE(run.exitCode) << run.described;
  ASSERT_EQ(*run.exitCode, 0) << run.described;
  std::string error;
  const auto r = e2e::ReadJson(report, &error);
  ASSERT_TRUE(r) << error;
  for (const char* f : {"sp_levels_played", "sp_chests_broken", "wheels_spun", "wheels_multiplied", "spin_boxes_claimed"})
    ASSERT_TRUE(r->contains(f) && (*r)[f].is_number()) << "report lacks " << f << ": " << r->dump();
  const int levels = (*r)["levels_completed"].get<int>();
  EXPECT_GE((*r)["wheels_spun"].get<int>(), 5) << r->dump();
  EXPECT_GE((*r)["wheels_spun"].get<int>(), levels - 1) << "a wheel after every boss: " << r->dump();
  EXPECT_GE((*r)["sp_levels_played"].get<int>(), 1) << r->dump();
  EXPECT_GE((*r)["wheels_multiplied"].get<int>(), 1) << "with videos the bot multiplies: " << r->dump();
  EXPECT_LE((*r)["sp_chests_broken"].get<int>(), 2 * (*r)["sp_levels_played"].get<int>()) << r->dump();

  std::ifstream in(data + "/analytics.jsonl");
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_NE(all.str().find("\"bossspin_spin\""), std::string::npos);
  EXPECT_NE(all.str().find("\"crazychest_enter\""), std::string::npos);
}

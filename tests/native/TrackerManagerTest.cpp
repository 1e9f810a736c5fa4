// Play-progress analytics: first-time level and stage events from the two high-water marks, the
// first-login-day variants, the level counter of the InterAdNew test, and the plain named events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/Harness.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"

namespace {

class TrackerManagerTest : public ::testing::Test {
 protected:
  TrackerManagerTest() {
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& n) { events.push_back(n); });
    PlayerInfo::SetUserLoginDays(1);
    LocalDataTool::SetString("AB_InterAdNew", "A");
  }
  ~TrackerManagerTest() override {
    Platform::ClearSinks();
    GameManager::SetStage(1);
  }
  // A new target of the play session at level `l`, stage `s`: the events it sent.
  std::vector<std::string> Target(int l, int s) {
    events.clear();
    GameManager::SetLevel(l);
    GameManager::SetStage(s);
    TrackerManager::InterStaged();
    return events;
  }
  using V = std::vector<std::string>;

  engine::test::Harness h;
  std::vector<std::string> events;
};

TEST_F(TrackerManagerTest, LevelsOneAndTwoOnTheFirstLoginDay) {
  struct Step {
    int level, stage;
    V sent;
  };
  const Step steps[] = {
      {1, 1, {}},  // the marks start at level 1 stage 1
      {1, 2, {"inter_stage_1_2"}},
      {1, 3, {"inter_stage_1_3"}},
      {1, 2, {}},  // replaying a reached stage sends nothing
      {1, 3, {}},
      {2, 1, {"level_1", "new_level_1", "inter_stage_2_1"}},
      {2, 1, {}},
      {1, 4, {}},  // below the level mark
      {2, 2, {"inter_stage_2_2"}},
  };
  for (const Step& s : steps) EXPECT_EQ(Target(s.level, s.stage), s.sent) << s.level << "-" << s.stage;
  EXPECT_EQ(TrackerManager::Level(), 2);
  EXPECT_EQ(TrackerManager::Stage(), 2);
}

TEST_F(TrackerManagerTest, LaterLoginDaysAndHighLevelsSendFewerEvents) {
  PlayerInfo::SetUserLoginDays(2);
  EXPECT_EQ(Target(2, 1), (V{"level_1", "inter_stage_2_1"}));
  PlayerInfo::SetUserLoginDays(1);
  EXPECT_EQ(Target(31, 1), (V{"level_30", "inter_stage_31_1"}));  // new_level_ stops after 30
  EXPECT_EQ(Target(30, 2), V{});                                    // below the mark now
  EXPECT_EQ(Target(50, 1), (V{"level_49", "inter_stage_50_1"}));
  EXPECT_EQ(Target(51, 1), (V{"inter_stage_51_1"}));                // level_ stops after 50
}

TEST_F(TrackerManagerTest, SkippingLevelsNamesTheLevelBeforeTheOneReached) {
  EXPECT_EQ(Target(5, 3), (V{"level_4", "new_level_4", "inter_stage_5_3"}));
  EXPECT_EQ(TrackerManager::Stage(), 3);
}

TEST_F(TrackerManagerTest, LevelCounterOfTheInterAdNewTest) {
  struct Step {
    const char* group;
    int level, stage;
    int countAfter;
  };
  const Step steps[] = {
      {"B", 4, 1, 0},  // below level 5
      {"B", 5, 1, 0},  // first arrival at level 5 does not count
      {"B", 5, 2, 0},  // not a first stage
      {"B", 5, 1, 1},  // level 5 again
      {"B", 6, 1, 2},  // first arrival at 6 counts
      {"A", 6, 1, 2},  // group A never counts
      {"B", 7, 1, 3},
  };
  for (const Step& s : steps) {
    LocalDataTool::SetString("AB_InterAdNew", s.group);
    Target(s.level, s.stage);
    EXPECT_EQ(GCache::GetLevelCount(), s.countAfter) << s.group << " " << s.level << "-" << s.stage;
  }
}

TEST_F(TrackerManagerTest, NamedEvents) {
  using Fn = void (*)();
  const std::pair<Fn, const char*> cases[] = {
      {&TrackerManager::StartGame, "start_game"},
      {&TrackerManager::GuideStep1, "guide_step1"},
      {&TrackerManager::GuideStep4, "guide_step4"},
      {&TrackerManager::GuideStep5, "guide_step5"},
      {&TrackerManager::ShowFailPage, "show_fail_page"},
      {&TrackerManager::ClickTryAgin, "click_try_agin"},
      {&TrackerManager::ClickGiveUpRewards, "click_giveup_rewards"},
      {&TrackerManager::TimerEnd, "timer_end"},
      {&TrackerManager::TopRightRedeem, "top_right_redeem"},
      {&TrackerManager::GameRedeem, "game_redeem"},
      {&TrackerManager::Redeem, "redeem"},
  };
  for (auto [fn, name] : cases) {
    events.clear();
    fn();
    EXPECT_EQ(events, V{name});
  }
  events.clear();
  TrackerManager::InterPage("GameUI");
  TrackerManager::AddedGold("3");
  TrackerManager::AddedMoney("12");
  TrackerManager::EvaluationStar(-1);
  TrackerManager::EvaluationStar(4);
  TrackerManager::LoseLifed();
  TrackerManager::DefeatBoss();
  TrackerManager::AccountChanged();
  EXPECT_EQ(events, (V{"inter_page_GameUI", "total_gold_3", "total_chip_12", "evaluation_refused", "evaluation_star_4"}));
}

}  // namespace

/*
 * Turns play events into analytics names and passes them to Platform::SendEvent. Most methods send
 * one name, some with a value appended. InterStaged is the one with logic: it compares the game's
 * current level and stage with two marks saved through LocalDataTool, sends events when the player
 * has got further, and then moves the marks.
 */
#include "native/TrackerManager.h"

#include <string>

#include "backend/ABTestManager.h"
#include "native/Platform.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"

namespace {
const char* kLevelKey = "Tracker_Level";
const char* kStageKey = "Tracker_Stage";
void Send(const std::string& name) { Platform::SendEvent(name); }
}  // namespace

void TrackerManager::StartGame() { Send("start_game"); }
void TrackerManager::GuideStep1() { Send("guide_step1"); }
void TrackerManager::GuideStep2() { Send("guide_step2"); }
void TrackerManager::GuideStep3() { Send("guide_step3"); }
void TrackerManager::GuideStep4() { Send("guide_step4"); }
void TrackerManager::GuideStep5() { Send("guide_step5"); }
void TrackerManager::ShowFailPage() { Send("show_fail_page"); }
void TrackerManager::ClickTryAgin() { Send("click_try_agin"); }
void TrackerManager::ClickGiveUpRewards() { Send("click_giveup_rewards"); }
void TrackerManager::TimerEnd() { Send("timer_end"); }
void TrackerManager::InterPage(const std::string& page) { Send("inter_page_" + page); }
void TrackerManager::AddedGold(const std::string& gold) { Send("total_gold_" + gold); }
void TrackerManager::AddedMoney(const std::string& chip) { Send("total_chip_" + chip); }
void TrackerManager::TopRightRedeem() { Send("top_right_redeem"); }
void TrackerManager::GameRedeem() { Send("game_redeem"); }
void TrackerManager::Redeem() { Send("redeem"); }
void TrackerManager::EvaluationStar(int star) {
  Send(star == -1 ? std::string("evaluation_refused") : "evaluation_star_" + std::to_string(star));
}
// These three are kept as named hooks for the studio; they send nothing.
void TrackerManager::LoseLifed() {}
void TrackerManager::DefeatBoss() {}
void TrackerManager::AccountChanged() {}

int TrackerManager::Level() { return LocalDataTool::GetInt(kLevelKey, 1); }
void TrackerManager::SetLevel(int level) { LocalDataTool::SetInt(kLevelKey, level); }
int TrackerManager::Stage() { return LocalDataTool::GetInt(kStageKey, 1); }
void TrackerManager::SetStage(int stage) { LocalDataTool::SetInt(kStageKey, stage); }

// With marks 4 and 3, arriving at level 5 stage 1 sends "level_4" (and "new_level_4" on the first
// login day), saves 5 and 1, then sends "inter_stage_5_1". With the initial marks 1 and 1, level 1
// stage 1 sends nothing.
void TrackerManager::InterStaged() {
  const int L = GameManager::Level();
  const int S = GameManager::Stage();
  // The marks are read before anything writes them, since the counter test and both branches
  // compare against the values from before this arrival.
  const int RL = Level();
  const int RS = Stage();
  // Level counting for the level-start interstitial test; the first arrival at level 5 does not count.
  if (S == 1 && L >= 5 && ABTestManager::GetAB(ABType::InterAdNew) == "B" && !(L == 5 && L > RL))
    GCache::AddLevelCount();
  if (L > RL) {
    // The number sent is one below the level reached, so the last names possible are "level_49"
    // here and "new_level_29" below.
    if (L <= 50) Send("level_" + std::to_string(L - 1));
    if (PlayerInfo::UserLoginDays() == 1 && L <= 30) Send("new_level_" + std::to_string(L - 1));
    SetLevel(L);
  } else if (L == RL && S > RS) {
    SetLevel(L);
  } else {
    // A replayed or earlier position ends here: the marks stay as they are and no event goes out.
    // The level counter above has already run by then.
    return;
  }
  // The stage mark belongs to the marked level and may go down, as from 3 to 1 on a new level. If
  // it stayed at 3, stages 2 and 3 of that level would go unreported.
  SetStage(S);
  Send("inter_stage_" + std::to_string(L) + "_" + std::to_string(S));
}

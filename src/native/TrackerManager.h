// TrackerManager: the play-progress analytics events, sent through Platform::SendEvent. Two persisted
// high-water marks ("Tracker_Level", "Tracker_Stage", both 1 at first) decide when a level or stage is
// reached for the first time. Static; main thread.
#pragma once
#include <string>

class TrackerManager {
 public:
  static void StartGame();           // Play button: "start_game"
  static void GuideStep1();          // tutorial step 1: "guide_step1"
  static void GuideStep2();          // tutorial step 2: "guide_step2"
  static void GuideStep3();          // tutorial step 3: "guide_step3"
  static void GuideStep4();          // tutorial step 4: "guide_step4"
  static void GuideStep5();          // no caller: "guide_step5"
  static void ShowFailPage();        // continue offer after a failure: "show_fail_page"
  static void ClickTryAgin();        // continue by video chosen: "click_try_agin"
  static void ClickGiveUpRewards();  // restart by the player's tap: "click_giveup_rewards"
  static void TimerEnd();            // restart not caused by a tap: "timer_end"
  // Each new target of the play session: "level_"/"new_level_" on a first arrival at a level,
  // "inter_stage_L_S" on a first arrival at a stage, and the InterAdNew level counter.
  static void InterStaged();
  static void InterPage(const std::string& page);    // Play button with "GameUI": "inter_page_" + page
  static void AddedGold(const std::string& gold);    // lifetime gold milestone: "total_gold_" + n
  static void AddedMoney(const std::string& chip);   // lifetime money milestone: "total_chip_" + n
  static void TopRightRedeem();      // no caller: "top_right_redeem"
  static void GameRedeem();          // no caller: "game_redeem"
  static void Redeem();              // no caller: "redeem"
  // Rating dialog: "evaluation_refused" for -1, else "evaluation_star_" + star.
  static void EvaluationStar(int star);
  static void LoseLifed();           // a bomb hit: sends nothing
  static void DefeatBoss();          // the wheel's end: sends nothing
  static void AccountChanged();      // no caller: sends nothing
  static int Level();                // the level mark
  static void SetLevel(int level);
  static int Stage();                // the stage mark
  static void SetStage(int stage);
};

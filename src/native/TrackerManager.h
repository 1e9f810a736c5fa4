// TrackerManager: the play-progress analytics events, sent through Platform::SendEvent. Two persisted
// high-water marks decide when a level or stage is reached for the first time. Static; main thread.
#pragma once
#include <string>

class TrackerManager {
 public:
  static void StartGame();
  static void GuideStep1();
  static void GuideStep2();
  static void GuideStep3();
  static void GuideStep4();
  static void GuideStep5();
  static void ShowFailPage();
  static void ClickTryAgin();
  static void ClickGiveUpRewards();
  static void TimerEnd();
  // Each new target of the play session: first-time level and stage events, and the level counter.
  static void InterStaged();
  static void InterPage(const std::string& page);
  static void AddedGold(const std::string& gold);
  static void AddedMoney(const std::string& chip);
  static void TopRightRedeem();
  static void GameRedeem();
  static void Redeem();
  static void EvaluationStar(int star);
  static void LoseLifed();
  static void DefeatBoss();
  static void AccountChanged();
  static int Level();
  static void SetLevel(int level);
  static int Stage();
  static void SetStage(int stage);
};

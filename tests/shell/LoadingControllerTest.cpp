// The loading scene: where a player goes (fresh, tutorial undone, tutorial done, by level), the bar's
// 1.5 s fill and the load after it, the launch's analytics events in order, the "EnterGame" flag, the
// displayed energy seeded from the stored one, and the A/B slots assigned on the way.
#include <gtest/gtest.h>

#include <memory>

#include "backend/ABTestManager.h"
#include "engine/scene/UIImage.h"
#include "native/SDKManager.h"
#include "platform/AdvertisingId.h"
#include "platform/ScriptedNotifications.h"
#include "rewards/OnlineBoxController.h"
#include "shell/LoadingController.h"
#include "shell/ShellTestKit.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"

using namespace shelltest;

namespace {

struct Player {
  const char* what;
  bool enterGame;
  int level;
  bool tutorialDone;
  const char* scene;
};

class SceneChoice : public ShellWorld, public ::testing::WithParamInterface<Player> {};

TEST_P(SceneChoice, GoesHomeOnlyWhenReturningWithTheTutorialDone) {
  const Player& p = GetParam();
  if (p.enterGame) LocalDataTool::SetBool("EnterGame", true);
  GameManager::SetLevel(p.level);
  if (p.tutorialDone) GameManager::SetGuideStatusByStage(4);
  EXPECT_EQ(LoadingController::ChooseScene(), p.scene) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Players, SceneChoice,
    ::testing::Values(Player{"a fresh installation", false, 1, false, "GameScene"},
                      Player{"entered before, tutorial undone", true, 1, false, "GameScene"},
                      Player{"level 3, tutorial undone", false, 3, false, "GameScene"},
                      Player{"entered before, tutorial done, still level 1", true, 1, true, "HomeScene"},
                      Player{"never sent to the game, but level 2 with the tutorial done", false, 2, true, "HomeScene"},
                      Player{"level 1, tutorial done, never entered", false, 1, true, "GameScene"}));

// The loading scene of the game with stand-in home and game scenes (their own content is not under test).
class LoadingFlow : public ShellWorld {
 protected:
  LoadingFlow() {
    scratch.Scene("Loading", json::array({Ui("Canvas", {{{"type", "Canvas"}}},
                                             {Ui("Bar", {{{"type", "Image"}, {"imageType", "filled"},
                                                          {"fillMethod", "horizontal"}}})}),
                                          {{"name", "Loading"},
                                           {"components", {{{"type", "LoadingController"},
                                                            {"image", {{"path", "Canvas/Bar"}}}}}}}}));
    scratch.Scene("HomeScene", json::array({Ui("Home")}));
    scratch.Scene("GameScene", json::array({Ui("Game")}));
    UseScratch();
    // The loading scene starts the outside services (SDKManager::Setup): scripted ones here.
    SDKManager::ResetProcessState();
    LocalNotifications::Install(notifications);
    AdvertisingId::Install(std::make_shared<ScriptedAdvertisingId>());
  }
  ~LoadingFlow() override {
    SDKManager::ResetProcessState();
    LocalNotifications::Install(nullptr);
    AdvertisingId::Install(nullptr);
  }
  std::shared_ptr<ScriptedNotifications> notifications = std::make_shared<ScriptedNotifications>();
  void Launch() {
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("Loading", &error)) << error;
    bar = h.world->FindPath("Canvas/Bar")->GetComponent<engine::UIImage>();
  }
  EventLog events;
  engine::UIImage* bar = nullptr;
};

TEST_F(LoadingFlow, TheBarFillsForOneAndAHalfSecondsThenTheNextSceneLoads) {
  Launch();
  h.Step();
  EXPECT_NEAR(bar->fillAmount, 0.01f, 1e-4);  // the first step at once
  // Step i lands at i * 0.015 s of the sequence: 0.75 s in, 51 steps are done (not one per frame).
  h.StepSeconds(0.75);
  EXPECT_NEAR(bar->fillAmount, 0.51f, 0.011f);
  h.StepSeconds(0.7);  // 1.45 s
  EXPECT_NEAR(bar->fillAmount, 0.97f, 0.011f);
  EXPECT_EQ(h.world->ActiveSceneName(), "Loading");
  h.StepSeconds(0.1);  // past 1.5 s: the load starts and activates at the end of that frame
  EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
}

TEST_F(LoadingFlow, FirstLaunchGoesToTheGameWithTheNewPlayerEventsInOrder) {
  Launch();
  h.StepSeconds(1.7);
  EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
  EXPECT_TRUE(LocalDataTool::GetBool("EnterGame"));
  EXPECT_EQ(events.names,
            (std::vector<std::string>{"new_game_start", "new_game_enter", "game_begin", "game_enter"}));
  // The start-up ran from the loading scene: the first login day is counted, the reminders are set.
  EXPECT_EQ(LocalDataTool::GetInt("Player_LoginTimes", 0), 1);
  EXPECT_EQ(notifications->scheduled.size(), 3u);
  // A new installation is put in group "B" of the check-in slot on the way.
  EXPECT_EQ(ABTestManager::GetAB(ABType::Sign), "B");
}

TEST_F(LoadingFlow, AReturningPlayerWithTheTutorialUndoneGoesToTheGameAgainWithoutTheNewPlayerEvent) {
  LocalDataTool::SetInt("app_first_enter", 1);
  LocalDataTool::SetBool("EnterGame", true);
  Launch();
  h.StepSeconds(1.7);
  EXPECT_EQ(h.world->ActiveSceneName(), "GameScene");
  EXPECT_EQ(events.names, (std::vector<std::string>{"game_start", "game_begin", "game_enter"}));
}

TEST_F(LoadingFlow, APlayerWhoFinishedTheTutorialLandsHome) {
  LocalDataTool::SetInt("app_first_enter", 1);
  LocalDataTool::SetBool("EnterGame", true);
  GameManager::SetGuideStatusByStage(4);
  Launch();
  h.StepSeconds(1.7);
  EXPECT_EQ(h.world->ActiveSceneName(), "HomeScene");
  EXPECT_EQ(events.names, (std::vector<std::string>{"game_start", "game_enter"}));
}

TEST_F(LoadingFlow, TheDisplayedEnergyStartsAtTheStoredEnergy) {
  GameManager::SetPlayerPower(7);
  GameManager::SetPlayerPowerDisplay(0);
  Launch();
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 7);
}

TEST_F(LoadingFlow, TheOnlineBoxIsSetUpAtStartAndStartedWithTheLoad) {
  Launch();
  h.Step();
  OnlineBoxController* box = OnlineBoxController::Instance();
  EXPECT_EQ(box->currentMax, 0) << "the countdown starts with the scene load, not before";
  h.StepSeconds(1.6);
  EXPECT_EQ(box->currentMax, 30);  // the day's first box waits 30 s
  EXPECT_GT(box->leftTime, 27);
}

}  // namespace

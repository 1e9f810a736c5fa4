// The game scene's side menu (the game's GameMenu template): hidden until the tutorial is over (group B),
// shown the moment it ends, never in group A; entering marks the day; its check-in button opens the
// shell's panel.
#include <gtest/gtest.h>

#include "backend/ABTestManager.h"
#include "engine/scene/UIText.h"
#include "rewards/OnlineBoxController.h"
#include "shell/GameMenuManager.h"
#include "shell/GeneralFunction.h"
#include "shell/ShellTestKit.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"

using namespace shelltest;

namespace {

// Builds the side menu beside a real shell and checks which buttons it shows and what they
// trigger. Make stores the group, creates the shell, then the menu, and steps one frame. Tests set
// the tutorial status and hooks before Make when the menu should start with them. To see it react
// later, they change the status afterwards and dispatch GuideComplete.
class SideMenu : public ShellWorld {
 protected:
  void Make(const std::string& group) {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), group);
    ASSERT_NE(engine::Instantiate("Shell"), nullptr);
    root = engine::Instantiate("GameMenu");
    ASSERT_NE(root, nullptr);
    menu = root->GetComponent<GameMenuManager>();
    h.Step();
  }
  bool Shown(const std::string& name) { return root->Find(name)->activeSelf(); }
  // The start-of-day timestamp as text, the suffix of the key that marks the day as entered.
  std::string Today() { return std::to_string(GameTools::GetTimeStampStart()); }

  engine::GameObject* root = nullptr;
  GameMenuManager* menu = nullptr;
  EventLog events;
};

TEST_F(SideMenu, HiddenDuringTheTutorialAndShownTheMomentItEnds) {
  Make("B");
  EXPECT_FALSE(Shown("btn_online"));
  EXPECT_FALSE(Shown("btn_sign"));
  // This button does not wait for the tutorial, unlike the other two.
  EXPECT_TRUE(Shown("btn_adjoe"));
  GameManager::SetGuideStatusByStage(4);
  EventCenter::Get().Dispatch(EventConst::GuideComplete);
  EXPECT_TRUE(Shown("btn_online"));
  EXPECT_TRUE(Shown("btn_sign"));
  EXPECT_TRUE(root->Find("btn_sign/redpoint")->activeSelf());  // today's check-in is open
}

TEST_F(SideMenu, GroupANeverShowsTheTwoButtons) {
  // The tutorial is already over, so only the group can keep the buttons hidden.
  GameManager::SetGuideStatusByStage(4);
  Make("A");
  EXPECT_FALSE(Shown("btn_online"));
  EXPECT_FALSE(Shown("btn_sign"));
  // The event handler must respect the group too, not just the menu's start.
  EventCenter::Get().Dispatch(EventConst::GuideComplete);
  EXPECT_FALSE(Shown("btn_online"));
}

TEST_F(SideMenu, EnteringTheGameSceneMarksTheDay) {
  EXPECT_FALSE(LocalDataTool::GetBool("daily_entergame_" + Today()));
  Make("B");
  EXPECT_TRUE(LocalDataTool::GetBool("daily_entergame_" + Today()));
}

TEST_F(SideMenu, TheCheckInButtonOpensTheShellsPanel) {
  GameManager::SetGuideStatusByStage(4);
  Make("B");
  auto* panel = engine::GameObject::Create("SignLayer");
  panel->SetActive(false);
  // A bare inactive object is enough here, since the test only checks that the click activates the
  // shell's signLayer.
  GeneralFunction::intance->signLayer = panel->transform();
  // Drops whatever was logged during setup, so the exact comparison below sees only the click's
  // event.
  events.names.clear();
  menu->OnClickSign();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(events.names, (std::vector<std::string>{"day7_click"}));
}

TEST_F(SideMenu, AReadyBoxIsClaimedFromTheGameSceneToo) {
  GameManager::SetGuideStatusByStage(4);
  OnlineBoxController* box = OnlineBoxController::Instance();
  box->leftTime = 0;
  box->currentMax = 30;
  Make("B");
  EXPECT_TRUE(menu->onlineCanGet);
  EXPECT_EQ(menu->online.text_time->text, "Klaim");
  menu->OnClickOnline();
  EXPECT_NE(box->gold, -1) << "the ready box is rolled and its dialog opened";
}

TEST_F(SideMenu, AfterTheMenuIsGoneTheEventsNoLongerReachIt) {
  GameManager::SetGuideStatusByStage(4);
  Make("B");
  const size_t before = EventCenter::Get().Count(EventConst::GuideComplete);
  engine::Destroy(root);
  h.Step();
  // Compared with the earlier count rather than zero, because other listeners may remain on this
  // event.
  EXPECT_EQ(EventCenter::Get().Count(EventConst::GuideComplete), before - 1);
  EventCenter::Get().Dispatch(EventConst::GuideComplete);  // nothing to reach, nothing to crash
}

}  // namespace

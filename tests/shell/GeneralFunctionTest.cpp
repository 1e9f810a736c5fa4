// The persistent shell on the game's own Shell template: one instance (a copy switches itself off before
// anything in it wakes), the counters following the balances, the A/B layout, the cash-out pointer, the
// energy panel switch, the back key's 3 s double press, focus and the scene helpers.
#include <gtest/gtest.h>

#include "backend/ABTestManager.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "native/OVUtils.h"
#include "platform/ScriptedNativeSdk.h"
#include "state/PlayerInfo.h"
#include "engine/scene/UIText.h"
#include "gameplay/BalancePanel.h"
#include "gameplay/IntNumAttr.h"
#include "shell/GeneralFunction.h"
#include "shell/ShellTestKit.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "foundation/EventConst.h"
#include "ui/Toast.h"

using namespace shelltest;

namespace {

class Shell : public ShellWorld {
 protected:
  // Builds the game's shell in group `group` of the check-in slot ("" leaves it unassigned).
  void Make(const std::string& group = "B") {
    if (!group.empty()) LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), group);
    root = engine::Instantiate("Shell");
    ASSERT_NE(root, nullptr);
    gf = GeneralFunction::intance.Get();
    ASSERT_NE(gf, nullptr);
    h.Step();  // Start
  }
  std::string Label(const std::string& path) {
    return root->transform()->Find(path)->GetComponent<engine::UIText>()->text;
  }
  bool Active(const std::string& path) { return root->transform()->Find(path)->gameObject()->activeSelf(); }
  void ShowTopBar() { root->Find("TopPanel")->SetActive(true); }

  engine::GameObject* root = nullptr;
  GeneralFunction* gf = nullptr;
};

TEST_F(Shell, TheCountersStartAtTheBalancesAndFollowThem) {
  GameManager::SetGold(12345);
  GameManager::SetMoney(3.5f);
  GCache::AddFragmentCount(40);
  Make();
  ShowTopBar();  // the counters were asleep (top bar hidden) when the shell started
  h.Step();
  EXPECT_EQ(Label("TopPanel/BalancePanel/Gold/Num"), "12.345");
  EXPECT_EQ(Label("TopPanel/BalancePanel/Money/Num"), "3,50");
  EXPECT_EQ(Label("TopPanel/BalancePanel/Fragment/Num"), "40");
  GameManager::SetGold(13345);
  GCache::AddFragmentCount(10);  // UpdateFragment
  h.StepSeconds(1.5);
  EXPECT_EQ(Label("TopPanel/BalancePanel/Gold/Num"), "13.345");
  EXPECT_EQ(Label("TopPanel/BalancePanel/Fragment/Num"), "50");
}

TEST_F(Shell, GroupBShowsTheFragmentBoxAndMovesTheTipDown) {
  Make("B");
  EXPECT_TRUE(Active("TopPanel/BalancePanel/Fragment"));
  auto* panel = root->Find("TopPanel/BalancePanel")->rectTransform();
  EXPECT_FLOAT_EQ(panel->sizeDelta.x, 213.5f);
  EXPECT_FLOAT_EQ(panel->sizeDelta.y, 192.4f);
  engine::Transform* tips = gf->redeemTips->transform();
  EXPECT_FLOAT_EQ(tips->localPosition.x, -120);
  EXPECT_FLOAT_EQ(tips->localPosition.y, -238);
}

TEST_F(Shell, GroupAHidesTheFragmentBoxButItsCounterStillFollows) {
  GCache::AddFragmentCount(5);
  Make("A");
  auto* panel = root->Find("TopPanel/BalancePanel")->rectTransform();
  const engine::Vec2 sceneSize = panel->sizeDelta;
  EXPECT_FALSE(Active("TopPanel/BalancePanel/Fragment"));
  EXPECT_FLOAT_EQ(gf->redeemTips->transform()->localPosition.y, -189);
  EXPECT_FLOAT_EQ(panel->sizeDelta.x, sceneSize.x);
  EXPECT_LT(sceneSize.y, 192.4f);  // the template's own, smaller panel
  GCache::AddFragmentCount(20);
  h.StepSeconds(1.5);
  EXPECT_EQ(gf->fragmentLabel->target, 25);  // it counts up once the box is shown
}

TEST_F(Shell, ThePointerShowsOnlyWhileACashOutIsPossibleAndTheTipIsUp) {
  // Day 1 with ten videos: the new player's tier once the tokens are there.
  GCache::SetIsOrganic(true);
  PlayerInfo::SetUserLoginDays(1);
  GCache::AddDailyAds(10);
  GameManager::SetGold(0);
  Make();
  EXPECT_FALSE(gf->redeemGuide->gameObject()->activeSelf());
  gf->RedeemTipsShowStatus(true);
  EXPECT_TRUE(gf->redeemTips->activeSelf());
  EXPECT_FALSE(gf->redeemGuide->gameObject()->activeSelf());
  GameManager::SetGold(30000);  // dispatches UpdateRedeem
  EXPECT_TRUE(gf->redeemGuide->gameObject()->activeSelf());
  gf->RedeemTipsShowStatus(false);
  EXPECT_FALSE(gf->redeemGuide->gameObject()->activeSelf());
}

TEST_F(Shell, TheEnergyPanelIsSwitchedByName) {
  Make();
  EXPECT_TRUE(Active("TopPanel/PlayerPower"));
  gf->HideOrShowPowerPanel(false);
  EXPECT_FALSE(Active("TopPanel/PlayerPower"));
  gf->HideOrShowPowerPanel(true);
  EXPECT_TRUE(Active("TopPanel/PlayerPower"));
}

TEST_F(Shell, ASecondShellSwitchesItselfOffAndLeavesTheFirstInCharge) {
  Make();
  engine::Ref<engine::GameObject> copy = engine::Instantiate("Shell");
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->activeSelf());
  h.Step();
  EXPECT_FALSE(copy);
  EXPECT_EQ(GeneralFunction::intance.Get(), gf);
  EXPECT_EQ(DialogLayerManager::intance->gameObject(), root->Find("Dialogs"));
  EXPECT_EQ(Toast::instance->gameObject(), root->Find("Toast"));
  // The first still hears the events (the copy added no handlers and removed none).
  GCache::AddFragmentCount(3);
  EXPECT_EQ(gf->fragmentLabel->target, 3);
  GameManager::SetGold(500);
  EXPECT_EQ(gf->goldLabel->target, 500);
}

TEST_F(Shell, TheShellSurvivesSceneLoads) {
  scratch.MirrorGameContent();
  scratch.Scene("Other", json::array({Ui("Thing")}));
  UseScratch();
  Make();
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("Other", &error)) << error;
  h.Step();
  EXPECT_EQ(GeneralFunction::intance.Get(), gf);
}

// Back key: a second release within 3.0 s of game time quits; at 3.0 s it shows the toast again and
// starts a new window.
class BackKey : public Shell {
 protected:
  BackKey() { InstallInput(); }
  void Back() {
    engine::Input::InjectKey(engine::Key::Escape);
    h.Step(2);  // pressed, then released
  }
  void Wait(int frames) { h.Step(frames); }
};

TEST_F(BackKey, TwoPressesTwoPointNineSecondsApartQuit) {
  Make();
  Back();
  EXPECT_FALSE(h.world->QuitRequested());
  EXPECT_EQ(Toast::instance->Current(), "Ketuk lagi untuk keluar game");
  Wait(172);  // 2.9 s between the two releases (174 frames)
  Back();
  EXPECT_TRUE(h.world->QuitRequested());
}

TEST_F(BackKey, ThreeSecondsApartDoNotQuitAndTheSecondStartsANewWindow) {
  Make();
  Back();
  Wait(178);  // 3.0 s (180 frames)
  Back();
  EXPECT_FALSE(h.world->QuitRequested());
  EXPECT_DOUBLE_EQ(gf->EscTime, engine::Time::time());  // the release just now opened a new window
  Wait(172);
  Back();
  EXPECT_TRUE(h.world->QuitRequested());
}

TEST_F(BackKey, TheVeryFirstPressRightAfterLaunchDoesNotQuit) {
  Make();
  ASSERT_LT(engine::Time::time(), 3.0);
  Back();
  EXPECT_FALSE(h.world->QuitRequested());
  EXPECT_TRUE(Toast::instance->isShowing);
}

TEST_F(Shell, FocusRestartsTheOfferwallOnlyInTheHomeAndGameScenes) {
  scratch.Scene("HomeScene", json::array({Ui("Home")}));
  scratch.Scene("Loading", json::array({Ui("Load")}));
  scratch.MirrorGameContent();
  UseScratch();
  auto native = std::make_shared<ScriptedNativeSdk>();
  NativeSdk::Install(native);
  const std::string key = "0123456789abcdef0123456789abcdef";
  const nlohmann::json keyBefore = engine::Settings::Get("Adoje_Key");
  engine::Settings::SetValue("Adoje_Key", key);
  auto starts = [&] { return native->CallsOf(OVUtils::ACTION_VOID_INIT_ADJOE); };
  Platform::SetDeviceIdSource([] { return std::string("af-123"); });
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("Loading", &error)) << error;
  Make();
  EXPECT_EQ(starts().size(), 1u);  // start
  EXPECT_EQ(gf->LoadedSceneNumber(), 3);
  h.world->SetFocus(false);
  h.world->SetFocus(true);
  EXPECT_EQ(starts().size(), 1u);  // the loading scene
  ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
  EXPECT_EQ(gf->LoadedSceneName(), "HomeScene");
  EXPECT_EQ(gf->LoadedSceneNumber(), 1);
  h.world->SetFocus(false);
  EXPECT_EQ(starts().size(), 1u);
  h.world->SetFocus(true);
  ASSERT_EQ(starts().size(), 2u);
  EXPECT_EQ(starts()[1].param, "af-123;" + key);  // the attribution id, then the offerwall key
  Platform::ClearSinks();
  NativeSdk::Install(nullptr);
  engine::Settings::SetValue("Adoje_Key", keyBefore);
}

}  // namespace

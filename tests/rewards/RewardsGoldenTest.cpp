// The daily-reward screens as a player in group B sees them, drawn headless at 360x640 over the game's own
// home screen and shell, must match tests/data/golden/{checkin_panel,online_reward,floatbox_offer}.png
// within a small per-pixel tolerance. On a mismatch the frame is written next to the build for a look.
// Regenerate on purpose only (VOSTREL_UPDATE_GOLDEN=1), never to make a failure go away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend/ABTestManager.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "foundation/GameTools.h"
#include "harness/Golden.h"
#include "rewards/OnlineBoxController.h"
#include "rewards/FloatBoxLayer.h"
#include "rewards/OnlineRewardLayer.h"
#include "shell/GeneralFunction.h"
#include "shell/ShellTestKit.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/UITool.h"

using namespace shelltest;

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class RewardsGolden : public ShellWorld {
 protected:
  RewardsGolden() {
    (void)kDummyVideo;
    engine::Screen::Reset();
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  }
  ~RewardsGolden() override {
    graphics.reset();
    renderer.reset();
  }
  // The home screen of a group-B player at level 3 whose automatic check-in opening already happened.
  void Home() {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), "B");
    LocalDataTool::SetBool("daily_signtips_" + std::to_string(GameTools::GetTimeStampStart()), true);
    GameManager::SetLevel(3);
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());
    // The day's first box has just begun its 30 s, as the loading scene leaves it.
    OnlineBoxController* box = OnlineBoxController::Instance();
    box->leftTime = box->currentMax = 30;
    LanguageManager::Instance()->Setup();
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
    h.Step(30);
  }
  void Expect(const std::string& name) {
    engine::test::ExpectFrameMatchesGolden(*renderer, name);
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_F(RewardsGolden, TheCheckInPanelOnItsThirdDay) {
  ASSERT_TRUE(graphics);
  // Two steps claimed on earlier days (10 + 30 fragments), today's open.
  LocalDataTool::SetInt("user_sign_days", 2);
  GCache::AddFragmentCount(40);
  Home();
  ASSERT_TRUE(GeneralFunction::intance);
  GeneralFunction::intance->ShowSign();
  h.StepSeconds(3.0);  // the first ticker line is on its way across the strip
  Expect("checkin_panel");
}

TEST_F(RewardsGolden, TheOnlineRewardDialog) {
  ASSERT_TRUE(graphics);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(go, nullptr);
  go->GetComponent<OnlineRewardLayer>()->Init(800, 7);
  h.Step(10);
  Expect("online_reward");
}

TEST_F(RewardsGolden, TheFloatingBoxOffer) {
  ASSERT_TRUE(graphics);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("FloatBoxLayer");
  ASSERT_NE(go, nullptr);
  go->GetComponent<FloatBoxLayer>()->Init(false, 2150);
  h.Step(10);
  Expect("floatbox_offer");
}

}  // namespace

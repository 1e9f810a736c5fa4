// The home screen as a player in group B sees it (level 3, full energy, the starting balances), drawn
// headless at 360x640 from the game's own HomeScene and Shell, must match
// tests/data/golden/home_screen.png within a small per-pixel tolerance. On a mismatch the frame is
// written next to the build for a look. Regenerate on purpose only, never to make a failure go away:
// VOSTREL_UPDATE_GOLDEN=1 writes the golden from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend/ABTestManager.h"
#include "foundation/GameTools.h"
#include "harness/Golden.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "rewards/OnlineBoxController.h"
#include "shell/ShellTestKit.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "ui/LanguageManager.h"

using namespace shelltest;

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class HomeScreenGolden : public ShellWorld {
 protected:
  HomeScreenGolden() {
    (void)kDummyVideo;
    engine::Screen::Reset();
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  }
  ~HomeScreenGolden() override {
    graphics.reset();
    renderer.reset();
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_F(HomeScreenGolden, TheHomeScreenMatchesItsGoldenImage) {
  ASSERT_TRUE(graphics);
  LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), "B");
  GameManager::SetLevel(3);
  // Today's automatic check-in opening is taken: the image is of the menu, not of the check-in panel.
  LocalDataTool::SetBool("daily_signtips_" + std::to_string(GameTools::GetTimeStampStart()), true);
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());  // as the loading scene leaves it
  // The day's first box has just begun its 30 s, as the loading scene leaves it.
  OnlineBoxController* box = OnlineBoxController::Instance();
  box->leftTime = box->currentMax = 30;
  LanguageManager::Instance()->Setup();
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
  h.Step(30);  // half a second: the menu has started and its loops are at a fixed point of their cycle
  engine::Image got;
  auto* sdl = engine::AsSdl(*renderer);
  ASSERT_NE(sdl, nullptr);
  ASSERT_TRUE(sdl->ReadFrame(got));
  ASSERT_EQ(got.width, 360);
  ASSERT_EQ(got.height, 640);

  engine::test::ExpectMatchesGolden(got, "home_screen");
}

}  // namespace

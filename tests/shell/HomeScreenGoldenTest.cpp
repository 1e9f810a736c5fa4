// The home screen as a player in group B sees it (level 3, full energy, the starting balances), drawn
// headless at 360x640 from the game's own HomeScene and Shell, must match
// tests/data/golden/home_screen.png within a small per-pixel tolerance. On a mismatch the frame is
// written next to the build for a look. Regenerate on purpose only, never to make a failure go away:
// VOSTREL_UPDATE_GOLDEN=1 writes the golden from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend/ABTestManager.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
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
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());  // as the loading scene leaves it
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

  const std::string golden = std::string(VOSTREL_TEST_DATA) + "/golden/home_screen.png";
  const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    ASSERT_TRUE(engine::WritePng(golden, got));
    GTEST_SKIP() << "golden image rewritten: " << golden << " (look at it before committing)";
  }
  engine::Image want;
  ASSERT_TRUE(engine::ReadPng(golden, want)) << "no golden image; run once with VOSTREL_UPDATE_GOLDEN=1";
  ASSERT_EQ(want.width, got.width);
  ASSERT_EQ(want.height, got.height);
  int off = 0, worst = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const uint8_t* a = got.At(x, y);
      const uint8_t* b = want.At(x, y);
      int d = 0;
      for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
      worst = std::max(worst, d);
      off += d > 8;
    }
  // At least 99.9% of the pixels within 8 per channel: a missing counter, a moved button or a label in
  // the wrong language fails; library rounding does not.
  const int total = got.width * got.height;
  if (off > total / 1000) {
    const std::string actual = std::string(VOSTREL_BIN_DIR) + "/home_screen_actual.png";
    engine::WritePng(actual, got);
    ADD_FAILURE() << off << " of " << total << " pixels differ by more than 8 (worst " << worst
                  << "); this run's frame: " << actual;
  }
}

}  // namespace

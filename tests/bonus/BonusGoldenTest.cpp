// The bonus screens drawn headless at 360x640 from the game's own GameScene and Shell, each compared
// with its golden image in tests/data/golden within a small per-pixel tolerance:
//   sp_level.png      a cash chest after 1.5 s of shooting at eight shots a second
//   wheel.png         the lucky wheel opened after level 2, half a second after it appeared
//   wheel_result.png  the result dialog of that wheel (scripted 0,5 cash with x2), just opened
// Regenerate on purpose only: VOSTREL_UPDATE_GOLDEN=1 writes the goldens from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bonus/SpLevelController.h"
#include "bonus/WheelController.h"
#include "bonus/WheelGameEndLayer.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/GamePlayManager.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class BonusGolden : public ::testing::TestWithParam<const char*> {
 protected:
  BonusGolden() {
    (void)kDummyVideo;
    GameHooks::ClearAll();
    engine::Screen::Reset();
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    engine::Input::Install(*h.world);
    engine::EventSystem::Install(*h.world);
    engine::Physics2D::Install(*h.world);
    engine::Tweens::Install(*h.world);
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    GameManager::SetLevel(2);
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());
    LanguageManager::SetStartLanguage(GetParam());  // as the "language" setting does; the loading scene keeps it
    LanguageManager::Instance()->Setup();
    if (engine::GameObject* shell = engine::Instantiate("Shell")) engine::DontDestroyOnLoad(shell);
  }
  ~BonusGolden() override {
    graphics.reset();
    renderer.reset();
    engine::Tweens::Shutdown();
    engine::Physics2D::Shutdown();
    engine::Audio::Shutdown();
    GameHooks::ClearAll();
  }

  void ExpectFrameMatches(const std::string& name) {
    engine::Image got;
    auto* sdl = engine::AsSdl(*renderer);
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(sdl->ReadFrame(got));
    if (std::string(GetParam()) == "EN")
      for (const std::string& f : engine::test::IndonesianOnScreen()) ADD_FAILURE() << "Indonesian in English: " << f;
    engine::test::ExpectMatchesGolden(got, std::string(GetParam()) == "EN" ? name + "_EN" : name);
  }

  engine::test::Harness h;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_P(BonusGolden, TheSpecialLevelMatchesItsGoldenImage) {
  ASSERT_TRUE(graphics);
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  LocalDataTool::SetBool("SplevelGuidePlay", true);  // no first-run hint over the chest
  h.Step(30);
  SpLevelController* sp = SpLevelController::instance.Get();
  ASSERT_NE(sp, nullptr);
  sp->StartSpLevel(ItemType::Money, false);
  h.StepSeconds(1.8);
  ASSERT_TRUE(sp->isStart);
  // A player tapping about eight times a second.
  for (int i = 0; i < 12; ++i) {
    sp->Shot();
    h.StepSeconds(0.125);
  }
  sp->Shot();
  h.StepSeconds(0.05);  // one bullet on its way up
  EXPECT_LT(sp->currentLife, 100);
  ExpectFrameMatches("sp_level");
}

TEST_P(BonusGolden, TheWheelAndItsResultMatchTheirGoldenImages) {
  ASSERT_TRUE(graphics);
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  h.Step(30);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  GameManager::SetLevel(3);  // the wheel after level 2
  gm->OnGameOver(1);
  ASSERT_TRUE(gm->wheelLayer);
  h.StepSeconds(0.5);
  ExpectFrameMatches("wheel");

  auto* wheel = gm->wheelLayer->GetComponent<WheelController>();
  ASSERT_NE(wheel, nullptr);
  wheel->OnClickSpin();
  h.StepSeconds(4.3);
  DialogLayerManager* dlm = DialogLayerManager::intance.Get();
  ASSERT_NE(dlm, nullptr);
  ASSERT_NE(dlm->CreateLayerByName("WheelGameEnd")->GetComponent<WheelGameEndLayer>(), nullptr);
  h.StepSeconds(0.3);
  ExpectFrameMatches("wheel_result");
}

// Each screen once per language: the Indonesian goldens keep their names, the English ones add "_EN".
INSTANTIATE_TEST_SUITE_P(Languages, BonusGolden, ::testing::Values("IND", "EN"));

}  // namespace

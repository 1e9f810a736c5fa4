// The play screens a player sees most, drawn headless at 360x640 from the game's own GameScene and Shell,
// each compared with its golden image in tests/data/golden within a small per-pixel tolerance:
//   game_scene.png     level 2, stage 1, a second after the target grew in
//   continue_view.png  the continue offer 0.75 s after the last life was lost
//   level_reward.png   the level reward dialog of level 2 with 1.152 gold and 0,15 collected
//   continue_video_closed.png  the continue offer back after its stand-in video was closed early, with
//                      the notice that the reward needs the whole video
// On a mismatch the frame is written next to the build for a look. Regenerate on purpose only, never to
// make a failure go away: VOSTREL_UPDATE_GOLDEN=1 writes the goldens from this run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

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
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "gameplay/GameOverLayer.h"
#include "gameplay/GamePlayManager.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"
#include "harness/Harness.h"
#include "platform/MediationStandin.h"
#include "platform/StandinVideo.h"
#include "state/LocalDataTool.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "ui/LanguageManager.h"

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class PlayScreenGolden : public ::testing::TestWithParam<const char*> {
 protected:
  PlayScreenGolden() {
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
    // A returning player who finished the tutorial, on level 2, as the loading scene leaves things.
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    GameManager::SetLevel(2);
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower());
    LanguageManager::SetStartLanguage(GetParam());  // as the "language" setting does; the loading scene keeps it
    LanguageManager::Instance()->Setup();
    if (engine::GameObject* shell = engine::Instantiate("Shell")) engine::DontDestroyOnLoad(shell);
  }
  ~PlayScreenGolden() override {
    graphics.reset();
    renderer.reset();
    engine::Tweens::Shutdown();
    engine::Physics2D::Shutdown();
    engine::Audio::Shutdown();
    GameHooks::ClearAll();
  }

  // Compares this frame with its golden image (harness/Golden.h).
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

TEST_P(PlayScreenGolden, TheGameSceneAndTheContinueViewMatchTheirGoldenImages) {
  ASSERT_TRUE(graphics);
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  h.Step(60);
  ExpectFrameMatches("game_scene");

  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  GameManager::SetCurrentLife(0);
  GameManager::isGameOver = true;
  gm->GameOver();
  h.Step(45);
  ASSERT_TRUE(gm->adsShowView && gm->adsShowView->activeInHierarchy()) << "the continue view is open";
  ExpectFrameMatches("continue_view");
}

TEST_P(PlayScreenGolden, TheLevelRewardDialogMatchesItsGoldenImage) {
  ASSERT_TRUE(graphics);
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  h.Step(30);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  engine::GameObject* dialog = engine::Instantiate(gm->gameOverLayer, gm->guideParent->transform());
  ASSERT_NE(dialog, nullptr);
  auto* layer = dialog->GetComponent<GameOverLayer>();
  ASSERT_NE(layer, nullptr);
  layer->InitReward(2, 1152, 0.15f);
  h.Step(60);
  ExpectFrameMatches("level_reward");
}

TEST_P(PlayScreenGolden, TheContinueViewAfterAVideoClosedEarlyMatchesItsGoldenImage) {
  ASSERT_TRUE(graphics);
  ADManager::ResetForTests();
  LocalDataTool::SetString("AB_InterAd", "A");
  MediationStandin::Knobs k;
  k.init_delay_seconds = 0.1;
  k.load_delay_seconds = 0.2;
  k.fill_rate = 1;
  k.reward_seconds = 15;
  k.networks = {"Pangle"};
  MediationSdk::Install(std::make_shared<MediationStandin>(k));
  MaxAdsController::Instance()->InitMaxAds("0123456789abcdef", "fedcba9876543210");
  std::string error;
  ASSERT_TRUE(h.world->LoadSceneNow("GameScene", &error)) << error;
  h.Step(60);
  GamePlayManager* gm = GamePlayManager::instance.Get();
  ASSERT_NE(gm, nullptr);
  GameManager::SetCurrentLife(0);
  GameManager::isGameOver = true;
  gm->GameOver();
  h.Step(45);
  gm->btnContinue->Click();
  ASSERT_TRUE(StandinVideo::IsShowing());
  h.Step(120);
  StandinVideo::Current()->btnClose->Click();
  h.Step(20);  // the notice has faded in
  ASSERT_TRUE(gm->adsShowView->activeInHierarchy()) << "the offer is back";
  ExpectFrameMatches("continue_video_closed");
  MediationSdk::Install(nullptr);
  ADManager::ResetForTests();
}

// Each screen once per language: the Indonesian goldens keep their names, the English ones add "_EN".
INSTANTIATE_TEST_SUITE_P(Languages, PlayScreenGolden, ::testing::Values("IND", "EN"));

}  // namespace

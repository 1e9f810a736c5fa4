// The daily-reward screens as a player in group B sees them, drawn headless at 360x640 over the game's own
// home screen and shell, must match tests/data/golden/{checkin_panel,online_reward,floatbox_offer}.png
// within a small per-pixel tolerance. On a mismatch the frame is written next to the build for a look.
// Regenerate on purpose only (VOSTREL_UPDATE_GOLDEN=1), never to make a failure go away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "backend/ABTestManager.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "foundation/GameTools.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "bonus/SpLevelEndLayer.h"
#include "cashout/AdJoeRewardLayer.h"
#include "engine/core/Texts.h"
#include "gameplay/OutOfPowerLayer.h"
#include "platform/StandinVideo.h"
#include "rewards/OnlineBoxController.h"
#include "rewards/FloatBoxLayer.h"
#include "rewards/GetRewardLayer.h"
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

class RewardsGolden : public ShellWorld, public ::testing::WithParamInterface<const char*> {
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
    LanguageManager::SetStartLanguage(GetParam());  // as the "language" setting does; the loading scene keeps it
    LanguageManager::Instance()->Setup();
    std::string error;
    ASSERT_TRUE(h.world->LoadSceneNow("HomeScene", &error)) << error;
    h.Step(30);
  }
  // Each screen once per language: the Indonesian goldens keep their names, the English ones add "_EN".
  bool English() const { return std::string(GetParam()) == "EN"; }
  void Expect(const std::string& name) {
    if (English())
      for (const std::string& f : engine::test::IndonesianOnScreen()) ADD_FAILURE() << "Indonesian in English: " << f;
    engine::test::ExpectFrameMatchesGolden(*renderer, English() ? name + "_EN" : name);
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_P(RewardsGolden, TheCheckInPanelOnItsThirdDay) {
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

TEST_P(RewardsGolden, TheOnlineRewardDialog) {
  ASSERT_TRUE(graphics);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("OnlineRewardLayer");
  ASSERT_NE(go, nullptr);
  go->GetComponent<OnlineRewardLayer>()->Init(800, 7);
  h.Step(10);
  Expect("online_reward");
}

TEST_P(RewardsGolden, TheFloatingBoxOffer) {
  ASSERT_TRUE(graphics);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("FloatBoxLayer");
  ASSERT_NE(go, nullptr);
  go->GetComponent<FloatBoxLayer>()->Init(false, 2150);
  h.Step(10);
  Expect("floatbox_offer");
}

TEST_P(RewardsGolden, TheFragmentExchangeWithAPickedPrize) {
  ASSERT_TRUE(graphics);
  GCache::AddFragmentCount(40);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("FragmentLayer");
  ASSERT_NE(go, nullptr);
  h.Step(2);
  std::vector<engine::Toggle*> prizes;
  go->GetComponentsInChildren<engine::Toggle>(prizes);
  ASSERT_GE(prizes.size(), 2u);
  prizes[1]->SetIsOn(true);  // the picked prize shows its frame
  h.Step(10);
  Expect("fragment_exchange");
}

TEST_P(RewardsGolden, TheRewardDialog) {
  ASSERT_TRUE(graphics);
  Home();
  engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName("GetRewardLayer");
  ASSERT_NE(go, nullptr);
  go->GetComponent<GetRewardLayer>()->Init(true, 1.25f, [] {}, "golden_test");  // shown only: the dialog is never closed
  h.Step(10);
  Expect("get_reward");
}

// The game's other dialogs over the home screen, each once per language.
TEST_P(RewardsGolden, TheOtherDialogsOverTheHomeScreen) {
  ASSERT_TRUE(graphics);
  Home();
  struct Dialog {
    const char* name;
    std::function<void(engine::GameObject*)> init;
  };
  const Dialog dialogs[] = {
      {"OutOfPower", [](engine::GameObject* go) { go->GetComponent<OutOfPowerLayer>()->Init(1); }},
      {"AddPowerLayer", [](engine::GameObject*) {}},
      {"OutOfTimesLayer", [](engine::GameObject*) {}},
      {"AdJoeTipsLayer", [](engine::GameObject*) {}},
      {"AdJoeRewardLayer", [](engine::GameObject* go) { go->GetComponent<AdJoeRewardLayer>()->InitReward(25); }},
      {"SpLevelEnd", [](engine::GameObject* go) { go->GetComponent<SpLevelEndLayer>()->InitUI(true, ItemType::Money); }},
      {"SpLevelNoChanceLayer", [](engine::GameObject*) {}},
      {"SpLevelTipsLayer", [](engine::GameObject*) {}},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    engine::GameObject* go = DialogLayerManager::intance->CreateLayerByName(d.name);
    ASSERT_NE(go, nullptr);
    d.init(go);
    h.Step(40);  // its opening animation is over
    Expect(std::string("dialog_") + d.name);
    engine::Destroy(go);
    h.Step(2);
  }
}

// The stand-in video a rewarded placement plays, its caption and its message in the language.
TEST_P(RewardsGolden, TheStandInVideo) {
  ASSERT_TRUE(graphics);
  Home();
  StandinVideoSpec video;
  video.caption = engine::Texts::Get("string_ad_caption", "Ovaro");
  ASSERT_NE(StandinVideo::Show(video), nullptr);
  h.Step(30);
  Expect("standin_video");
}

INSTANTIATE_TEST_SUITE_P(Languages, RewardsGolden, ::testing::Values("IND", "EN"));

}  // namespace

// The shell's panels drawn headless at 360x640 over the game's own home screen: the settings screen
// opened by the home menu's settings button (slid in through the panel manager), the rating dialog
// with three stars chosen by pointer, and the debug panel of an IsDebug run. Each must match its
// golden image in tests/data/golden; VOSTREL_UPDATE_GOLDEN=1 rewrites them on purpose only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "backend/ABTestManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "engine/ui/Button.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"
#include "rewards/OnlineBoxController.h"
#include "shell/EvaluationDialog.h"
#include "shell/ShellTestKit.h"
#include "foundation/GameTools.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/UIPanelManager.h"

using namespace shelltest;

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class ShellPanelsGolden : public ShellWorld, public ::testing::WithParamInterface<const char*> {
 protected:
  ShellPanelsGolden() {
    (void)kDummyVideo;
    InstallInput();  // first: it resets the screen, which the renderer then sizes
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  }
  ~ShellPanelsGolden() override {
    GameConst::IsDebug = false;
    graphics.reset();
    renderer.reset();
  }
  void LoadHome() {
    LocalDataTool::SetString(std::string("AB_") + ABTestManager::Name(ABType::Sign), "B");
    GameManager::SetLevel(3);
    // Today's automatic check-in opening is taken: the images are of the panels, not of the check-in.
    LocalDataTool::SetBool("daily_signtips_" + std::to_string(GameTools::GetTimeStampStart()), true);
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
  void Click(const std::string& path) {
    engine::GameObject* go = h.world->FindPath(path);
    ASSERT_NE(go, nullptr) << path;
    auto* b = go->GetComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->Click();
  }
  // Each screen once per language: the Indonesian goldens keep their names, the English ones add "_EN".
  bool English() const { return std::string(GetParam()) == "EN"; }
  void Expect(const std::string& golden) {
    if (English())
      for (const std::string& f : engine::test::IndonesianOnScreen()) ADD_FAILURE() << "Indonesian in English: " << f;
    engine::test::ExpectFrameMatchesGolden(*renderer, English() ? golden + "_EN" : golden);
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_P(ShellPanelsGolden, TheSettingsScreenSlidesInFromTheHomeMenusButton) {
  ASSERT_TRUE(graphics);
  LoadHome();
  GameManager::SetVibration(false);  // one switch off, to see both looks
  Click("Canvas/MainMenu/BaseScreen/btn_settings");
  h.Step(2);
  engine::GameObject* panel = h.world->FindPath("Shell/ShellPanels/SettingUI");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->activeSelf());
  h.Step(30);  // the 0.25 s slide is over
  Expect("settings_screen");
}

TEST_P(ShellPanelsGolden, TheRatingDialogWithThreeStarsChosenByPointer) {
  ASSERT_TRUE(graphics);
  LoadHome();
  ASSERT_TRUE(GameHooks::rating->Open);
  GameHooks::rating->Open();
  h.Step();
  engine::GameObject* star3 = h.world->FindPath("Shell/ShellPanels/EvaluationDialog/Bg/Card/Stars/Star3");
  ASSERT_NE(star3, nullptr);
  engine::Input::InjectPointerDownCanvas(star3->transform()->position());
  h.Step();
  engine::Input::InjectPointerUpCanvas({0, -600});  // released outside every star: the choice stays
  h.Step(3);
  EXPECT_EQ(EvaluationDialog::intance->index, 3);
  Expect("rating_dialog");
}

TEST_P(ShellPanelsGolden, TheDebugPanelOfAnIsDebugRun) {
  ASSERT_TRUE(graphics);
  GameConst::IsDebug = true;
  LoadHome();
  Click("Shell/ShellPanels/DebugController/btn_open");
  h.Step(3);
  Expect("debug_panel");
}

// The debug panel's e-mail dialog opens over the panel, not under it.
TEST_P(ShellPanelsGolden, TheDebugEmailDialogOverThePanel) {
  ASSERT_TRUE(graphics);
  GameConst::IsDebug = true;
  LoadHome();
  Click("Shell/ShellPanels/DebugController/btn_open");
  h.Step(2);
  Click("Shell/ShellPanels/DebugController/Bg/Btns/btn_email");
  h.Step(30);
  Expect("debug_email");
}

// A dialog opened in a debug run covers the debug button with its dim like everything else.
TEST_P(ShellPanelsGolden, ADialogCoversTheDebugButton) {
  ASSERT_TRUE(graphics);
  GameConst::IsDebug = true;
  LoadHome();
  ASSERT_NE(DialogLayerManager::intance->CreateLayerByName("AddPowerLayer"), nullptr);
  h.Step(30);
  Expect("debug_under_dialog");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShellPanelsGolden, ::testing::Values("IND", "EN"));

}  // namespace

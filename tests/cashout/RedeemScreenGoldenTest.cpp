// The cash-out panel as a brand-new player sees it on login day 1 and as a returning player on login day
// 2, drawn headless at 360x640 from the game's own Shell and templates, must match
// tests/data/golden/cashout_day1.png and cashout_day2.png within a small per-pixel tolerance.
// Regenerate on purpose only: VOSTREL_UPDATE_GOLDEN=1 writes the goldens from this run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cashout/CashoutTestKit.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "harness/Golden.h"
#include "harness/LanguageTour.h"

using namespace cashouttest;

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

class CashoutGolden : public CashoutWorld {
 protected:
  CashoutGolden() {
    (void)kDummyVideo;
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  }
  ~CashoutGolden() override {
    graphics.reset();
    renderer.reset();
  }
  void ExpectFrame(const char* golden) {
    h.Step(30);  // half a second: the notice line has started its run
    if (LanguageManager::Instance()->Language() == ::Language::EN)
      for (const std::string& f : engine::test::IndonesianOnScreen()) ADD_FAILURE() << "Indonesian in English: " << f;
    engine::test::ExpectFrameMatchesGolden(*renderer, golden);
  }
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_F(CashoutGolden, LoginDayTwoAfterTodaysCashOut) {
  ASSERT_TRUE(graphics);
  PlayerInfo::SetUserLoginDays(2);
  GCache::SetTotalCanRedeem(1);
  GCache::SetDailyRedeemed(2);
  Videos(35, 60);
  Gold(45000);
  GameManager::SetMoney(2.35f);
  OpenPanel();
  ExpectFrame("cashout_day2");
}

}  // namespace

namespace {

// The cash-out screen and each of its dialogs once per language: every word from the text table, the
// figures in the language's own separators, "Rp" beside rupiah, nothing over anything else.
class CashoutDialogGolden : public CashoutGolden, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "EN") LanguageManager::Instance()->SetLanguage(::Language::EN);
  }
  std::string Name(const char* what) const { return std::string(what) + "_" + GetParam(); }
};

TEST_P(CashoutDialogGolden, ThePanelOnLoginDayOne) {
  ASSERT_TRUE(graphics);
  Videos(3);
  OpenPanel();
  ExpectFrame(std::string(GetParam()) == "IND" ? "cashout_day1" : "cashout_day1_EN");
}

TEST_P(CashoutDialogGolden, TheTokenDialog) {
  ASSERT_TRUE(graphics);
  Gold(12000);
  OpenPanel();
  TapRow(1);
  ASSERT_NE(OpenDialog("RNeedTokenLayer"), nullptr);
  ExpectFrame(Name("cashout_tokens").c_str());
}

TEST_P(CashoutDialogGolden, TheVideoDialog) {
  ASSERT_TRUE(graphics);
  Gold(45000);
  Videos(3);
  OpenPanel();
  TapRow(1);
  ASSERT_NE(OpenDialog("RNeedADLayer"), nullptr);
  ExpectFrame(Name("cashout_videos").c_str());
}

TEST_P(CashoutDialogGolden, TheRequestSentDialog) {
  ASSERT_TRUE(graphics);
  OpenPanel();
  RedeemConfig::SetRedeemSuccess(1);
  h.Step();
  ASSERT_NE(OpenDialog("RedeemTipsLayer"), nullptr);
  ExpectFrame(Name("cashout_sent").c_str());
}

INSTANTIATE_TEST_SUITE_P(Languages, CashoutDialogGolden, ::testing::Values("IND", "EN"));

}  // namespace

// Energy across the game scene, with the real dialogs: no energy at a stage start (a video, or home), and
// no energy with no videos left at a failure (the out-of-videos dialog leads home with the box emptied).
#include <gtest/gtest.h>

#include "engine/scene/UIText.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "state/G_Configs.h"
#include "gameplay/OutOfPowerLayer.h"
#include "gameplay/OutOfTimesLayer.h"
#include "foundation/GameTools.h"
#include "ui/LanguageManager.h"

namespace {

using playtest::PlayWorld;

// Energy as play leaves it: below the cap the recovery clock was stamped when it first dropped (here:
// now); without a stamp the top bar's recovery loop would refill to the cap at once.
void SetEnergy(int stored, int shown) {
  PlayerInfo::SetRevocerStartTime(static_cast<int>(GameTools::GetCurrentTimestamp()));
  GameManager::SetPlayerPower(stored);
  GameManager::SetPlayerPowerDisplay(shown);
}

void Watched(int n) {
  while (PlayerInfo::GetCurrentDayVideoTimes() < n) PlayerInfo::AddCurrentDayVideoTimes();
}

TEST(EnergyInPlay, NoEnergyAndNoVideosLeftAtAFailureLeadsHomeWithTheBoxEmptied) {
  PlayWorld w;
  GameManager::SetLevel(4);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  BalanceBox::inBoxGolds(250);
  BalanceBox::inboxMoneys(0.15f);
  SetEnergy(0, 3);
  Watched(G_Configs::PlayerPowerVideoTimes);

  GameManager::SetCurrentLife(0);  // the last life lost to a knife
  GameManager::isGameOver = true;
  gm->GameOver();
  w.h.StepSeconds(1);

  engine::GameObject* dlg = w.Dialog("OutOfTimesLayer");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(w.Dialog("OutOfPower"), nullptr) << "no energy video is offered any more today";
  OutOfTimesLayer* layer = dlg->GetComponent<OutOfTimesLayer>();
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->btnOk);
  layer->btnOk->Click();
  w.h.Step(2);

  EXPECT_EQ(engine::World::Get().ActiveSceneName(), "HomeScene");
  EXPECT_EQ(GamePlayManager::instance.Get(), nullptr);
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_FLOAT_EQ(BalanceBox::inboxMoneys(), 0.0f);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 0) << "the figure shows the stored energy";
  EXPECT_EQ(w.Dialog("OutOfTimesLayer"), nullptr);
}

TEST(EnergyInPlay, NoEnergyAtAStageStartAVideoPaysAndTheStageIsSetUp) {
  PlayWorld w;
  playtest::Ads ads;
  GameManager::SetLevel(3);
  SetEnergy(0, 0);
  Watched(19);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  engine::GameObject* dlg = w.Dialog("OutOfPower");
  ASSERT_NE(dlg, nullptr);
  OutOfPowerLayer* layer = dlg->GetComponent<OutOfPowerLayer>();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->type, 1);
  w.h.Step();
  EXPECT_EQ(layer->videoTimes->text, LanguageManager::Instance()->GetTextWithKey("string_watch") + " (1/20)");
  ASSERT_FALSE(gm->currentCircle);

  layer->btnWatch->Click();
  ASSERT_TRUE(ads.Showing());
  EXPECT_EQ(GameManager::PlayerPower(), 0) << "nothing is paid before the video ends";
  ads.Finish(true);
  w.h.Step();

  EXPECT_EQ(GameManager::PlayerPower(), 10);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 9) << "+10, then the stage's point shown as spent";
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 20);
  EXPECT_TRUE(gm->currentCircle) << "the confirm action set the stage up";
  EXPECT_EQ(w.Dialog("OutOfPower"), nullptr);
}

TEST(EnergyInPlay, NoEnergyAtAStageStartAVideoClosedEarlyKeepsTheOffer) {
  PlayWorld w;
  playtest::Ads ads;
  GameManager::SetLevel(3);
  SetEnergy(0, 0);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  engine::GameObject* dlg = w.Dialog("OutOfPower");
  ASSERT_NE(dlg, nullptr);
  w.h.Step();
  dlg->GetComponent<OutOfPowerLayer>()->btnWatch->Click();
  ASSERT_TRUE(ads.Showing());
  ads.Finish(false);
  w.h.Step();
  EXPECT_EQ(GameManager::PlayerPower(), 0);
  EXPECT_EQ(PlayerInfo::GetCurrentDayVideoTimes(), 0);
  EXPECT_FALSE(gm->currentCircle);
  EXPECT_NE(w.Dialog("OutOfPower"), nullptr);
}

TEST(EnergyInPlay, NoEnergyAtAStageStartLaterGoesHome) {
  PlayWorld w;
  GameManager::SetLevel(3);
  SetEnergy(0, 0);
  ASSERT_NE(w.Load(), nullptr);
  BalanceBox::inBoxGolds(120);
  engine::GameObject* dlg = w.Dialog("OutOfPower");
  ASSERT_NE(dlg, nullptr);
  w.h.Step();
  dlg->GetComponent<OutOfPowerLayer>()->btnLater->Click();
  w.h.Step(2);
  EXPECT_EQ(engine::World::Get().ActiveSceneName(), "HomeScene");
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_EQ(w.Dialog("OutOfPower"), nullptr);
  EXPECT_EQ(GameManager::PlayerPower(), 0);
}

}  // namespace

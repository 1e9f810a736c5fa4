// Lives, failure and the continue offer of the game scene: hearts, the heart-loss animation, the
// continue view 0.5 s after the last life, its countdown, giving up, continuing by video (with the knife
// given back), the video held against the countdown, and the level reward dialog.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/Circle.h"
#include "gameplay/GameOverLayer.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "gameplay/IntNumAttr.h"
#include "gameplay/Knife.h"
#include "gameplay/LevelFaildLayer.h"
#include "engine/scene/Screen.h"
#include "native/Platform.h"
#include "harness/LogCapture.h"
#include "platform/MediationStandin.h"
#include "platform/StandinVideo.h"
#include "state/LocalDataTool.h"

using playtest::PlayWorld;

namespace {

// Records the analytics events sent while it lives.
struct Events {
  // Earlier sinks are cleared first, so names starts empty of other listeners' events. The sink
  // captures this, so the object has to stay where it was built until the destructor takes the
  // sink out again.
  Events() {
    Platform::ClearSinks();
    Platform::AddEventSink([this](const std::string& n) { names.push_back(n); });
  }
  ~Events() { Platform::ClearSinks(); }
  // Matches the whole event name and says nothing of how often or in what order events came.
  bool Has(const std::string& n) const { return std::find(names.begin(), names.end(), n) != names.end(); }
  std::vector<std::string> names;
};

// Finds a heart by its child name under lifeCenter. A heart that is not there gives "(none)", so
// the comparison fails with a readable value instead of the lookup going through a null pointer.
std::string HeartSprite(GamePlayManager* gm, const std::string& n) {
  engine::Transform* t = gm->lifeCenter->transform()->Find(n);
  return t ? t->gameObject()->GetComponent<engine::UIImage>()->sprite() : std::string("(none)");
}

// The last life is lost the way a knife-on-knife hit loses it.
void LoseLastLife(GamePlayManager* gm) {
  // The count and the flag are both set before GameOver() runs. The call itself shows nothing yet:
  // the tests below step more than 0.5 s before they look for the continue view.
  GameManager::SetCurrentLife(0);
  GameManager::isGameOver = true;
  gm->GameOver();
}

// Loads the game scene at `level`. Null (a failed expectation) when the scene has no play controller.
GamePlayManager* LoadAtLevel(PlayWorld& w, int level) {
  GameManager::SetLevel(level);
  GamePlayManager* gm = w.Load();
  EXPECT_NE(gm, nullptr) << "the game scene has no play controller";
  return gm;
}

// Loads the game scene at `level`, puts `boxGolds` (when given) in the balance box, loses the last life
// and plays on for `seconds`. Null when the scene has no play controller.
GamePlayManager* LoseAtLevel(PlayWorld& w, int level, double seconds, std::optional<int> boxGolds = std::nullopt) {
  GamePlayManager* gm = LoadAtLevel(w, level);
  if (!gm) return nullptr;
  if (boxGolds) BalanceBox::inboxGolds(*boxGolds);
  LoseLastLife(gm);
  w.h.StepSeconds(seconds);
  return gm;
}

// Loads the game scene at `level` with nothing collected and clears its last stage: the level reward
// dialog, or null (a failed expectation) when the scene or the dialog did not open.
GameOverLayer* ClearLevelWithNothingCollected(PlayWorld& w, int level) {
  GamePlayManager* gm = LoadAtLevel(w, level);
  if (!gm) return nullptr;
  BalanceBox::ClearBalance();
  GameManager::SetStage(GameManager::GetCurrentLevelStageConfig().totalStage);
  gm->NextLevel();
  w.h.StepSeconds(1.2);  // nothing collected: no collect animation
  GameOverLayer* dlg = gm->guideParent->GetComponentInChildren<GameOverLayer>();
  EXPECT_NE(dlg, nullptr) << "no level reward dialog";
  return dlg;
}

}  // namespace

TEST(FailureHearts, HeartsShowTheLivesLeftAndTwoQuickLossesAnimateOnce) {
  PlayWorld w;
  GamePlayManager* gm = LoadAtLevel(w, 3);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(HeartSprite(gm, "1"), gm->lifeRed);
  EXPECT_EQ(HeartSprite(gm, "3"), gm->lifeRed);

  GameManager::SetCurrentLife(2);
  EXPECT_EQ(HeartSprite(gm, "2"), gm->lifeRed);
  EXPECT_EQ(HeartSprite(gm, "3"), gm->lifeGreen);
  EXPECT_TRUE(gm->loseHeart->activeSelf());
  w.h.StepSeconds(0.3);
  GameManager::SetCurrentLife(1);  // within the first animation: not played again
  EXPECT_EQ(HeartSprite(gm, "2"), gm->lifeGreen);
  w.h.StepSeconds(0.25);
  EXPECT_FALSE(gm->loseHeart->activeSelf()) << "hidden 0.5 s after the first loss, not after the second";
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_FALSE(gm->adsShowView->activeSelf()) << "play goes on with lives left";
}

TEST(FailureOffer, TheLastLifeShowsTheContinueViewHalfASecondLater) {
  PlayWorld w;
  Events events;
  GamePlayManager* gm = LoadAtLevel(w, 3);
  ASSERT_NE(gm, nullptr);
  GameManager::SetCurrentLife(2);
  GameManager::SetCurrentLife(1);
  LoseLastLife(gm);
  EXPECT_TRUE(GameManager::isGameOver);
  w.h.StepSeconds(0.4);
  EXPECT_FALSE(gm->adsShowView->activeSelf());
  w.h.StepSeconds(0.2);
  EXPECT_TRUE(gm->adsShowView->activeSelf());
  EXPECT_TRUE(events.Has("show_fail_page"));
  EXPECT_TRUE(events.Has("respawn_ad_trigger")) << "the view's summary was drawn";
  EXPECT_EQ(gm->timeText->text, "9");
  EXPECT_GT(gm->timeImage->fillAmount, 0.97f);
  w.h.StepSeconds(1.05);
  EXPECT_EQ(gm->timeText->text, "8");
  EXPECT_NEAR(gm->timeImage->fillAmount, 0.89f, 0.015f);
}

TEST(FailureOffer, TheCountdownRunningOutRestartsTheLevelWithFullLives) {
  PlayWorld w;
  Events events;
  GamePlayManager* gm = LoadAtLevel(w, 4);
  ASSERT_NE(gm, nullptr);
  gm->NextLevel();  // on to stage 2
  w.h.StepSeconds(0.2);
  ASSERT_EQ(GameManager::Stage(), 2);
  BalanceBox::inBoxGolds(250);
  LocalDataTool::SetBool("isrestart_game", false);
  LoseLastLife(gm);
  w.h.StepSeconds(0.5 + 9.8);
  EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "not yet";
  w.h.StepSeconds(0.4);
  GamePlayManager* fresh = GamePlayManager::instance.Get();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, gm) << "the scene was loaded again with a new controller";
  EXPECT_TRUE(events.Has("timer_end"));
  EXPECT_FALSE(events.Has("click_giveup_rewards"));
  EXPECT_EQ(GameManager::Level(), 4);
  EXPECT_EQ(GameManager::Stage(), 1);
  EXPECT_EQ(GameManager::CurrentLife(), 3);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0) << "the collected rewards are dropped";
  EXPECT_FALSE(LocalDataTool::GetBool("isrestart_game"));
  EXPECT_FALSE(fresh->adsShowView->activeSelf());
}

TEST(FailureOffer, GivingUpRestartsAtOnceAndMarksTheRestart) {
  PlayWorld w;
  Events events;
  GamePlayManager* gm = LoadAtLevel(w, 4);
  ASSERT_NE(gm, nullptr);
  LocalDataTool::SetBool("isrestart_game", false);
  LoseLastLife(gm);
  w.h.StepSeconds(0.7);
  ASSERT_TRUE(gm->btnGiveUp);
  gm->btnGiveUp->Click();
  w.h.Step();
  EXPECT_NE(GamePlayManager::instance.Get(), gm);
  EXPECT_TRUE(events.Has("click_giveup_rewards"));
  EXPECT_FALSE(events.Has("timer_end"));
  EXPECT_TRUE(LocalDataTool::GetBool("isrestart_game"));
  EXPECT_EQ(GameManager::CurrentLife(), 3);
}

TEST(FailureOffer, NoEnergyAndNoVideosLeftSkipsTheOfferForTheOutOfVideosDialog) {
  PlayWorld w;
  GamePlayManager* gm = LoadAtLevel(w, 4);
  ASSERT_NE(gm, nullptr);
  GameManager::SetPlayerPower(0);
  for (int i = 0; i < 20; ++i) PlayerInfo::AddCurrentDayVideoTimes();
  LoseLastLife(gm);
  w.h.StepSeconds(1);
  EXPECT_FALSE(gm->adsShowView->activeSelf());
  EXPECT_NE(w.Dialog("OutOfTimesLayer"), nullptr);
}

// ---------------------------------------------------------------- continue by video

TEST(FailureContinue, AContinueOnTheLastKnifeGivesTheKnifeBack) {
  PlayWorld w;
  Events events;
  GamePlayManager* gm = LoadAtLevel(w, 3);
  ASSERT_TRUE(gm && gm->currentCircle);
  const int total = gm->currentCircle->totalKnife;
  // Every knife of the supply has been loaded; the last one struck a stuck knife with the last life
  // and went to the rubbish.
  for (engine::Transform* k : gm->KnifeSpawnPoint->children()) k->SetParent(gm->rubbishCenter->transform());
  gm->totalSpawnKnife = total;
  w.h.Step();
  LoseLastLife(gm);
  w.h.StepSeconds(2);
  ASSERT_TRUE(gm->adsShowView->activeSelf());

  playtest::Ads ads;
  gm->btnContinue->Click();
  ASSERT_TRUE(ads.Showing());
  ads.Finish(true);
  EXPECT_TRUE(events.Has("click_try_agin"));
  EXPECT_TRUE(events.Has("respawn_ad_watch"));
  EXPECT_FALSE(gm->adsShowView->activeSelf());
  EXPECT_EQ(GameManager::CurrentLife(), 1);
  EXPECT_FALSE(GameManager::isGameOver);
  w.h.StepSeconds(0.2);
  ASSERT_EQ(gm->KnifeSpawnPoint->childCount(), 1) << "one more knife is loaded";
  EXPECT_EQ(gm->KnifeSpawnPoint->GetChild(0)->gameObject()->name(), "Knife" + std::to_string(total));
  EXPECT_EQ(gm->totalSpawnKnife, total);
  w.h.StepSeconds(11);
  EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "the countdown was stopped";
}

TEST(FailureContinue, AKnifeStillFlyingWhenTheAttemptFailsDoesNotBlockTheNextKnife) {
  // A stuck knife sets off a bomb on the rim with the last life while the next knife is in the air. That
  // knife must not stay on the launch point, or the knife the continue gives back is never loaded and the
  // stage cannot be played on. It may meet the wood after the failure, or fly on and meet nothing.
  for (const bool meetsTheWood : {true, false}) {
    SCOPED_TRACE(meetsTheWood ? "meets the wood" : "meets nothing");
    PlayWorld w(false);  // the real targets: the knife must be able to meet the wood
    GamePlayManager* gm = LoadAtLevel(w, 3);
    ASSERT_TRUE(gm && gm->currentCircle);
    w.h.StepSeconds(2);
    Knife* flying = gm->currentKnife.Get();
    ASSERT_NE(flying, nullptr);
    flying->ThrowKnife();
    if (!meetsTheWood) flying->SetCollidersEnabled(false);
    w.h.Step();
    LoseLastLife(gm);
    w.h.StepSeconds(2);
    ASSERT_TRUE(gm->adsShowView->activeSelf());
    if (meetsTheWood) EXPECT_EQ(gm->KnifeSpawnPoint->childCount(), 0) << "what it met did not keep it";

    playtest::Ads ads;
    gm->btnContinue->Click();
    ASSERT_TRUE(ads.Showing());
    ads.Finish(true);
    w.h.StepSeconds(0.3);
    ASSERT_EQ(gm->KnifeSpawnPoint->childCount(), 1) << "the continue loads a knife";
    Knife* next = gm->currentKnife.Get();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, flying);
    EXPECT_FALSE(next->isFire);
    next->ThrowKnife();
    w.h.StepSeconds(0.5);
    EXPECT_TRUE(next->isHitted) << "the loaded knife flies and sticks";
    EXPECT_FALSE(GameManager::isGameOver);
  }
}

TEST(FailureContinue, TheCountdownHoldsWhileTheContinueVideoIsOpen) {
  PlayWorld w;
  playtest::Ads ads;
  GamePlayManager* gm = LoseAtLevel(w, 3, 0.5 + 9.5);
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->adsShowView->activeSelf());
  gm->btnContinue->Click();  // the video opens with half a second left
  ASSERT_TRUE(gm->adShowing);
  ASSERT_TRUE(ads.Showing());
  w.h.StepSeconds(3);
  EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "no reload under the video";
  gm->btnContinue->Click();  // a second request while it is open does nothing
  EXPECT_EQ(ads.sdk->shown, 1);
  ads.Finish(true);
  EXPECT_FALSE(gm->adShowing);
  EXPECT_EQ(GameManager::CurrentLife(), 1);
  EXPECT_FALSE(gm->adsShowView->activeSelf());
  w.h.StepSeconds(2);
  EXPECT_EQ(GamePlayManager::instance.Get(), gm);
}

TEST(FailureContinue, AVideoClosedEarlyLetsTheCountdownGoOn) {
  PlayWorld w;
  playtest::Ads ads;
  GamePlayManager* gm = LoseAtLevel(w, 3, 0.5 + 5);
  ASSERT_NE(gm, nullptr);
  gm->btnContinue->Click();
  w.h.StepSeconds(3);
  const std::string held = gm->timeText->text;
  ads.Finish(false);
  w.h.Step();
  EXPECT_FALSE(gm->adShowing);
  EXPECT_EQ(GameManager::CurrentLife(), 0) << "no reward for a video closed early";
  w.h.StepSeconds(1.2);
  EXPECT_NE(gm->timeText->text, held) << "the countdown runs again";
  w.h.StepSeconds(5);
  EXPECT_NE(GamePlayManager::instance.Get(), gm) << "and ends in a restart";
}

TEST(FailureContinue, ALateRewardAfterTheSceneChangedDoesNothing) {
  PlayWorld w;
  playtest::Ads ads;
  GamePlayManager* gm = LoseAtLevel(w, 3, 0.7);
  ASSERT_NE(gm, nullptr);
  gm->btnContinue->Click();
  w.h.world->LoadScene("GameScene");  // the scene went away under the video
  w.h.Step();
  GamePlayManager* fresh = GamePlayManager::instance.Get();
  ASSERT_NE(fresh, nullptr);
  ASSERT_NE(fresh, gm);
  const int lives = GameManager::CurrentLife();
  const int knives = fresh->totalSpawnKnife;
  ads.Finish(true);
  w.h.Step();
  EXPECT_EQ(GameManager::CurrentLife(), lives);
  EXPECT_EQ(fresh->totalSpawnKnife, knives);
  EXPECT_FALSE(fresh->adsShowView->activeSelf());
}

// ---------------------------------------------------------------- the continue offer and the stand-in video

namespace {

// The desktop stand-in of the mediation SDK, with one rewarded video of `seconds` ready.
struct StandinAds {
  // Needs a harness whose world is already up, because it steps frames itself. In the tests it is
  // declared after PlayWorld, so it is also torn down first, while that world still exists.
  explicit StandinAds(engine::test::Harness& h, double seconds = 6) {
    ADManager::ResetForTests();
    LocalDataTool::SetString("AB_InterAd", "A");
    MediationStandin::Knobs k;
    k.init_delay_seconds = 0.1;
    k.load_delay_seconds = 0.2;
    k.fill_rate = 1;
    k.reward_seconds = seconds;
    k.auto_close_seconds = 0.5;
    k.networks = {"Pangle"};
    MediationSdk::Install(std::make_shared<MediationStandin>(k));
    MaxAdsController::Instance()->InitMaxAds("0123456789abcdef", "fedcba9876543210");
    // Start-up takes 0.1 s and loading 0.2 s, so after 0.5 s the video is ready before a test asks
    // for it.
    h.StepSeconds(0.5);
  }
  ~StandinAds() {
    MediationSdk::Install(nullptr);
    ADManager::ResetForTests();
  }
};

// Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre whatever the pivot. The
// result is in canvas units, as the pointer injection calls take it.
engine::Vec2 CentreOf(engine::Component* c) {
  engine::Vec2 q[4];
  c->gameObject()->rectTransform()->GetWorldCorners(q);
  return (q[0] + q[2]) * 0.5f;
}

}  // namespace

// A press on the continue button that begins in the countdown's last tenth of a second and is released
// after it still asks for the video: the level is not restarted under the player's finger.
TEST(FailureContinue, APressBeforeTheEndOfTheCountdownAlwaysRegisters) {
  for (int framesHeld : {1, 6, 20}) {
    PlayWorld w;
    StandinAds ads(w.h);
    GamePlayManager* gm = LoseAtLevel(w, 3, 0.5 + 9.95, 104);
    ASSERT_NE(gm, nullptr);
    ASSERT_TRUE(gm->adsShowView->activeSelf());
    ASSERT_EQ(gm->timeText->text, "0");
    engine::Input::InjectPointerDownCanvas(CentreOf(gm->btnContinue.Get()));
    w.h.Step(framesHeld);
    engine::Input::InjectPointerUpCanvas(CentreOf(gm->btnContinue.Get()));
    w.h.Step(2);
    ASSERT_EQ(GamePlayManager::instance.Get(), gm) << "held " << framesHeld << " frames: no restart";
    EXPECT_TRUE(StandinVideo::IsShowing()) << "held " << framesHeld << " frames: the video opened";
    EXPECT_EQ(BalanceBox::inboxGolds(), 104) << "the box is kept while the video is open";
    if (StandinVideo* v = StandinVideo::Current()) v->Close();
    w.h.Step(2);
  }
}

// The stand-in video closed early: no reward, the notice says the reward needs the whole video, the
// offer is back with the time that was left and the box kept; then the countdown goes on to its end.
TEST(FailureContinue, AStandinVideoClosedEarlyBringsTheOfferBackWithTheTimeLeft) {
  PlayWorld w;
  StandinAds ads(w.h, 8);
  engine::test::LogCapture log;
  GamePlayManager* gm = LoseAtLevel(w, 3, 0.5 + 4.05, 104);
  ASSERT_NE(gm, nullptr);
  const std::string left = gm->timeText->text;
  ASSERT_EQ(left, "5");
  gm->btnContinue->Click();
  ASSERT_TRUE(StandinVideo::IsShowing());
  w.h.StepSeconds(6);  // longer than the time that was left
  EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "the countdown holds under the video";
  EXPECT_EQ(BalanceBox::inboxGolds(), 104);
  StandinVideo::Current()->btnClose->Click();
  w.h.Step(2);
  EXPECT_FALSE(StandinVideo::IsShowing());
  EXPECT_EQ(GameManager::CurrentLife(), 0) << "no life for a video closed early";
  EXPECT_TRUE(log.Has(ADManager::kClosedEarlyText)) << "the notice says why";
  EXPECT_FALSE(log.Has(ADManager::kNotReadyText)) << "not that the video was not ready";
  EXPECT_TRUE(gm->adsShowView->activeSelf()) << "the offer is back";
  EXPECT_EQ(gm->timeText->text, left) << "with the time that was left";
  EXPECT_EQ(BalanceBox::inboxGolds(), 104);
  w.h.StepSeconds(4.5);
  EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "the time left runs on";
  w.h.StepSeconds(1.6);
  EXPECT_NE(GamePlayManager::instance.Get(), gm) << "and ends in a restart";
}

// While the offer is open its own two buttons take a tap at their centres and the play screen's home
// button (which would drop the box) cannot be reached through it.
TEST(FailureContinue, TheOfferCoversTheHomeButtonAndItsButtonsTakeTheTap) {
  PlayWorld w;
  GamePlayManager* gm = LoseAtLevel(w, 3, 1);
  ASSERT_NE(gm, nullptr);
  ASSERT_TRUE(gm->adsShowView->activeInHierarchy());
  auto hitAt = [](engine::Component* c) {
    return engine::EventSystem::Raycast(engine::Screen::CanvasToScreen(CentreOf(c))).gameObject;
  };
  auto under = [](engine::GameObject* hit, engine::Component* c) {
    for (engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
      if (t == c->transform()) return true;
    return false;
  };
  EXPECT_TRUE(under(hitAt(gm->btnContinue.Get()), gm->btnContinue.Get()));
  EXPECT_TRUE(under(hitAt(gm->btnGiveUp.Get()), gm->btnGiveUp.Get()));
  engine::GameObject* home = hitAt(gm->btnHome.Get());
  EXPECT_FALSE(under(home, gm->btnHome.Get())) << "the home button is reachable under the offer";
  EXPECT_TRUE(home && under(home, gm->adsShowView->GetComponent<LevelFaildLayer>())) << "the offer's dim takes it";
}

// The same steps twice give the same outcome: the continue paid by a whole stand-in video.
TEST(FailureContinue, AWholeStandinVideoContinuesTheSameWayEveryTime) {
  for (int run = 0; run < 2; ++run) {
    PlayWorld w;
    StandinAds ads(w.h, 3);
    GamePlayManager* gm = LoseAtLevel(w, 3, 0.5 + 9.5, 104);
    ASSERT_NE(gm, nullptr);
    gm->btnContinue->Click();
    w.h.StepSeconds(3 + 0.5 + 0.2);  // the video, its close after the reward
    EXPECT_FALSE(StandinVideo::IsShowing()) << "run " << run;
    EXPECT_EQ(GamePlayManager::instance.Get(), gm) << "run " << run;
    EXPECT_EQ(GameManager::CurrentLife(), 1) << "run " << run;
    EXPECT_FALSE(gm->adsShowView->activeSelf()) << "run " << run;
    EXPECT_EQ(BalanceBox::inboxGolds(), 104) << "run " << run;
  }
}

// ---------------------------------------------------------------- level reward dialog

TEST(FailureLevelReward, LevelOneWithNoGoldPaysOneHundredAndDoublingPaysTwoHundred) {
  for (bool doubled : {false, true}) {
    PlayWorld w;
    playtest::Ads ads;
    GameManager::SetGold(5000);
    GameOverLayer* dlg = ClearLevelWithNothingCollected(w, 1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->gold, 100);
    EXPECT_EQ(BalanceBox::inBoxGolds(), 100);
    ASSERT_TRUE(dlg->goldText);
    EXPECT_EQ(dlg->goldText->current, 100);
    EXPECT_TRUE(dlg->btn_double->gameObject()->activeInHierarchy());
    if (doubled) {
      dlg->btn_double->Click();
      ads.Finish(true);
      EXPECT_EQ(dlg->mul, 2);
      EXPECT_TRUE(dlg->btn_next->gameObject()->activeInHierarchy());
      EXPECT_FALSE(dlg->btn_double->gameObject()->activeInHierarchy());
      dlg->btn_next->Click();
    } else {
      dlg->OnClickCool();
    }
    w.h.Step(2);
    EXPECT_EQ(GameManager::Gold(), doubled ? 5200 : 5100);
    EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  }
}

TEST(FailureLevelReward, NothingCollectedAfterLevelOneOffersOnlyTheNextButton) {
  PlayWorld w;
  GameOverLayer* dlg = ClearLevelWithNothingCollected(w, 5);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->gold, 0);
  EXPECT_FALSE(dlg->btn_double->gameObject()->activeInHierarchy());
  EXPECT_TRUE(dlg->btn_next->gameObject()->activeInHierarchy());
}

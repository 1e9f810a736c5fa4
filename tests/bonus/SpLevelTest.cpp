// The special level: the door's states and clicks, hits, the break and its count-up, the timer, the
// end dialog with its one retry, and the rules that keep a late bullet and an early end honest.
#include <gtest/gtest.h>

#include "bonus/SpLevelBox.h"
#include "bonus/SpLevelEndLayer.h"
#include "app/autoplay/Autoplay.h"
#include "bonus/BonusTestKit.h"
#include "engine/input/Input.h"
#include "ui/DialogLayerManager.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "state/G_Configs.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"

namespace {

using bonustest::BonusWorld;

// Gives null when the door has no child of that name. Children that are switched off are found
// too, which the checks for a hidden part depend on.
engine::GameObject* DoorPart(GamePlayManager* gm, const char* name) {
  engine::Transform* t = gm->spLevelDoor->transform()->Find(name);
  return t ? t->gameObject() : nullptr;
}

std::string DoorText(GamePlayManager* gm) {
  return DoorPart(gm, "SpLevel_Process")->GetComponent<engine::UIText>()->text;
}

TEST(SpLevelDoor, TheFirstEverRunIsAGuidedCashChestAt32AndLaterRunsNeed105) {
  BonusWorld w;
  ASSERT_NE(w.sp, nullptr);
  GameManager::SetMoney(95);  // the money band alone would give a gold chest
  // Setting the progress refreshes the door at once, so the checks read the text and the parts
  // without stepping a frame. The first run needs 32, so 31 is one short.
  GameManager::SetPlayerSpLevelPro(31);
  EXPECT_EQ(DoorText(w.gm), "31 / 32");
  EXPECT_FALSE(DoorPart(w.gm, "Guide")->activeSelf());
  GameManager::SetPlayerSpLevelPro(32);
  EXPECT_TRUE(DoorPart(w.gm, "Guide")->activeSelf()) << "the hand points at the full door";
  EXPECT_FALSE(DoorPart(w.gm, "SpLevel_Process")->activeSelf());

  // Entering through the door does the bookkeeping: it marks the guide as used, counts one entry
  // for the day, resets the progress to 0 and pauses throwing. Tests that call StartSpLevel
  // directly skip the daily count.
  w.gm->OnClickSplevelDoor();
  EXPECT_TRUE(w.sp->IsOpen());
  EXPECT_EQ(w.sp->gameType, ItemType::Money);
  EXPECT_TRUE(LocalDataTool::GetBool("SplevelGuide"));
  EXPECT_EQ(PlayerInfo::GetCurrentDaySpLevelTimes(), 1);
  EXPECT_EQ(GameManager::PlayerSpLevelPro(), 0) << "entering spends the progress";
  EXPECT_TRUE(w.gm->isPauseThrow);
  w.h.StepSeconds(1.8);
  EXPECT_TRUE(w.sp->guidePlay->activeSelf()) << "the first run shows its hint";
  w.h.StepSeconds(2.1);
  EXPECT_FALSE(w.sp->guidePlay->activeSelf()) << "for 2 s";
  EXPECT_EQ(GameManager::GetSpLevelMaxProcess(), 105);
  w.sp->CloseSpLevel();
  EXPECT_FALSE(w.gm->isPauseThrow);
  // The same 32 that opened the first run is now short of the later requirement, so this click
  // leads to the tips dialog and leaves the level closed.
  GameManager::SetPlayerSpLevelPro(32);
  EXPECT_EQ(DoorText(w.gm), "32 / 105");
  w.gm->OnClickSplevelDoor();
  EXPECT_FALSE(w.sp->IsOpen()) << "not full: the tips dialog instead";
  EXPECT_EQ(w.OpenDialogs("SpLevelTipsLayer"), 1);
}

TEST(SpLevelDoor, TheSixthClickOfTheDayOpensTheNoChanceDialog) {
  BonusWorld w;
  LocalDataTool::SetBool("SplevelGuidePlay", true);
  for (int i = 0; i < G_Configs::SplevelMaxTimeOneDay; ++i) {
    // Entering empties the progress, so it has to be filled again for each round. 105 is enough
    // for the first entry as well, whose own requirement is lower.
    GameManager::SetPlayerSpLevelPro(105);
    w.gm->OnClickSplevelDoor();
    ASSERT_TRUE(w.sp->IsOpen()) << "entry " << i + 1;
    EXPECT_EQ(w.gm->isPauseThrow, true);
    w.gm->OnClickSplevelDoor();  // a click while the special level covers the door is ignored
    EXPECT_EQ(PlayerInfo::GetCurrentDaySpLevelTimes(), i + 1);
    w.sp->CloseSpLevel();
  }
  EXPECT_TRUE(DoorPart(w.gm, "NoChance")->activeSelf());
  // The door is full again, so the refusal can come only from the daily count, which stays at 5
  // because a refused click is not an entry.
  GameManager::SetPlayerSpLevelPro(105);
  w.gm->OnClickSplevelDoor();
  EXPECT_FALSE(w.sp->IsOpen());
  EXPECT_EQ(w.OpenDialogs("SpLevelNoChanceLayer"), 1);
  EXPECT_EQ(PlayerInfo::GetCurrentDaySpLevelTimes(), 5);
}

TEST(SpLevelDoor, AFullDoorIsIgnoredWhileTheWheelIsOpen) {
  BonusWorld w;
  LocalDataTool::SetBool("SplevelGuidePlay", true);
  GameManager::SetPlayerSpLevelPro(105);
  GameManager::SetLevel(3);
  w.gm->OnGameOver(1);
  ASSERT_TRUE(w.gm->wheelLayer);
  // The click is ignored without using up the progress or a daily entry, so the same full door
  // opens as soon as the wheel has been closed.
  w.gm->OnClickSplevelDoor();
  EXPECT_FALSE(w.sp->IsOpen());
  EXPECT_EQ(PlayerInfo::GetCurrentDaySpLevelTimes(), 0);
  w.gm->WeelGameOver();
  w.gm->OnClickSplevelDoor();
  EXPECT_TRUE(w.sp->IsOpen());
}

TEST(SpLevel, AHundredHitsBreakTheChestAndBankTheBreakOnceWithOneEndDialog) {
  BonusWorld w;
  w.FixTables(10, 250);
  const int gold0 = GameManager::Gold();
  bonustest::Events ev;
  w.StartAndRun(ItemType::Gold);
  // Each bullet takes one point off 100. The 99 shots take about 10.1 s with the final wait, so
  // the chest breaks before the 15 s timer can end the level.
  w.Hit(99);
  EXPECT_EQ(w.sp->currentLife, 1);
  EXPECT_TRUE(w.sp->isStart);
  w.Hit(1);
  EXPECT_EQ(w.sp->currentLife, 0);
  EXPECT_FALSE(w.sp->isStart) << "the break stops the shooting and the timer";
  EXPECT_EQ(GameManager::Gold(), gold0 + 1000) << "per-hit gold is banked at once";
  // Hit has already waited 0.3 s since the last shot, so 3.3 s have passed since that shot and
  // slightly less since the bullet arrived. The next 0.4 s crosses the 3.3 s mark and adds the 250
  // to the 1000 from the hits.
  w.h.StepSeconds(3.0);
  EXPECT_EQ(GameManager::Gold(), gold0 + 1000) << "not yet: the break is banked 3.3 s after it";
  w.h.StepSeconds(0.4);
  EXPECT_EQ(GameManager::Gold(), gold0 + 1250);
  EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  w.Hit(3);  // taps on a closed level do nothing
  w.h.StepSeconds(5);
  EXPECT_EQ(GameManager::Gold(), gold0 + 1250);
  EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  EXPECT_EQ(ev.Count("crazychest_ad_trigger_1"), 1);
}

TEST(SpLevel, TimeOutWith40HitsPaysTheHitsOnlyAndOneRetryStartsAFreshChestWithoutAnotherRetry) {
  BonusWorld w;
  playtest::Ads ads;
  w.FixTables(0.01f, 250);
  const float money0 = GameManager::Money();
  bonustest::Events ev;
  w.StartAndRun(ItemType::Money);
  w.Hit(40);
  // Forty hits at 0.01 pay 0.4 in all and leave 60 points on the chest, so the timer ends the
  // level and no break amount is due.
  w.h.StepSeconds(15);
  EXPECT_FALSE(w.sp->isStart);
  EXPECT_EQ(w.sp->currentLife, 60);
  EXPECT_NEAR(GameManager::Money(), money0 + 0.4f, 1e-3);
  EXPECT_FALSE(w.sp->BreakPending());
  ASSERT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  auto* end = w.Dialog("SpLevelEnd")->GetComponent<SpLevelEndLayer>();
  EXPECT_TRUE(end->tryAgainPanel->activeSelf());
  EXPECT_FALSE(end->btnConfirm->activeSelf());

  end->OnClickTryAgain();
  ASSERT_TRUE(ads.Showing());
  // The retry starts from the completed video, not from the tap. It restores the full life and the
  // full 15 s but clears tryAgainAble, which is why the second end dialog offers the confirm
  // button.
  ads.Finish(true);
  w.h.Step(3);
  EXPECT_EQ(ev.Count("crazychest_ad_watch_2"), 1);
  EXPECT_TRUE(w.sp->IsOpen());
  EXPECT_EQ(w.sp->currentLife, 100);
  EXPECT_FLOAT_EQ(w.sp->time, 15.0f);
  EXPECT_FALSE(w.sp->tryAgainAble);
  EXPECT_EQ(PlayerInfo::GetCurrentDaySpLevelTimes(), 0) << "a retry is not another entry";
  w.h.StepSeconds(1.8 + 15.2);
  ASSERT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  // The retry ends with a new dialog, so the component is looked up again instead of reusing the
  // earlier pointer.
  end = w.Dialog("SpLevelEnd")->GetComponent<SpLevelEndLayer>();
  EXPECT_FALSE(end->tryAgainPanel->activeSelf()) << "no further retry";
  EXPECT_TRUE(end->btnConfirm->activeSelf());
  end->OnClickGetReward();
  w.h.Step(2);
  EXPECT_FALSE(w.sp->IsOpen());
  EXPECT_FALSE(w.gm->isPauseThrow);
}

TEST(SpLevel, TheTimerReadsWholeSecondsDownTo10ThenTenths) {
  BonusWorld w;
  w.StartAndRun(ItemType::Gold);
  engine::UIText* t = w.sp->timerText.Get();
  EXPECT_EQ(t->text, "15s");
  const struct {
    double wait;
    const char* shown;
  } cases[] = {{1.02, "14s"}, {4.0, "10s"}, {1.0, "9s"}, {0.1, "8.9s"}, {3.9, "5s"}, {4.8, "0.2s"}};
  for (const auto& c : cases) {
    w.h.StepSeconds(c.wait);
    EXPECT_EQ(t->text, c.shown);
  }
  EXPECT_TRUE(w.sp->isStart);
  w.h.StepSeconds(0.25);
  EXPECT_FALSE(w.sp->isStart) << "the level ends about 15 s after the ready overlay";
  EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
}

TEST(SpLevel, TheBreakCountUpStepsByUnits) {
  BonusWorld w;
  struct Case {
    ItemType type;
    float reward;
    std::vector<std::pair<double, std::string>> seen;
  } cases[] = {
      {ItemType::Gold, 250, {{0.35, ""}, {0.45, "+100"}, {0.85, "+200"}, {1.2, "+200"}}},
      {ItemType::Money, 3, {{0.05, ""}, {0.1, "+0,2"}, {0.5, "+1,4"}, {1.01, "+3"}}},
  };
  for (const Case& c : cases) {
    w.StartAndRun(c.type);
    auto txt = engine::Ref<engine::UIText>(w.sp->breakPanel->GetComponentInChildren<engine::UIText>(true));
    txt->text.clear();
    // Runs the count-up by itself, without breaking the chest, so the reward can be chosen freely.
    // The text is cleared first, so an empty reading means that nothing has been written yet.
    w.sp->StartCoroutine(w.sp->BreakBoxRewardAni(c.reward, txt));
    double at = 0;
    // The times are measured from the start of the count-up, so each step waits for the difference
    // to the previous one. Gold moves in hundreds, and 250 still reads +200 at 1.2 s; cash moves
    // in tenths with a decimal comma and reaches the full 3.
    for (const auto& [t, text] : c.seen) {
      w.h.StepSeconds(t - at);
      at = t;
      EXPECT_EQ(txt->text, text) << "at " << t << " s";
    }
    w.sp->CloseSpLevel();
  }
}

TEST(SpLevelRewards, TheCashBreakUsesTheBandOfThePlayersCash) {
  BonusWorld w;
  w.FixTables(0, 3000);
  const struct {
    float money;
    float reward;
  } cases[] = {{0, 1}, {19.99f, 1}, {20, 2}, {49.99f, 2}, {50, 3}, {80, 4}, {89.99f, 4}, {90, 0}, {95, 0}};
  for (const auto& c : cases) {
    GameManager::SetMoney(c.money);
    EXPECT_FLOAT_EQ(w.cfg->GetBreakRewardByType(ItemType::Money, false), c.reward) << "cash " << c.money;
  }
  // Cash is still 95 from the last case, where an ordinary run pays 0, so the 3 comes from the
  // guided flag and not from a band.
  EXPECT_FLOAT_EQ(w.cfg->GetBreakRewardByType(ItemType::Money, true), 3) << "the guided run pays 3";
  // The fixed table also paid 3000, so it is emptied first; the amount must then come from the
  // fallback.
  w.cfg->goldBoxBreakReward.clear();
  EXPECT_FLOAT_EQ(w.cfg->GetBreakRewardByType(ItemType::Gold, false), 3000) << "an empty gold table";
}

TEST(SpLevelRewards, EveryContentTableHasEntriesAndBandsCoverTheFourCashRanges) {
  BonusWorld w;
  // FixTables is not called here, so these are the tables that ship with the scene.
  ASSERT_NE(w.cfg, nullptr);
  EXPECT_FALSE(w.cfg->goldConfigList.empty());
  EXPECT_FALSE(w.cfg->moneyConfigList.empty());
  EXPECT_FALSE(w.cfg->goldBoxBreakReward.empty());
  ASSERT_EQ(w.cfg->moneyBoxBreakReward.size(), 4u);
  for (const auto& band : w.cfg->moneyBoxBreakReward) EXPECT_FALSE(band.list.empty()) << band.name;
}

// ---- the rules kept sound ----

TEST(SpLevelMends, ABulletThatTakesTheLastPointAfterTheTimeRanOutBreaksNothing) {
  BonusWorld w;
  w.FixTables(10, 250);
  w.StartAndRun(ItemType::Gold);
  w.Hit(99);
  w.sp->Shot();  // in flight when the time runs out
  // Cutting the remaining time to 0.05 s ends the level while the bullet is in the air: 0.1 s
  // later the timer has run out, but the last point is still there.
  w.sp->time = 0.05f;
  w.h.StepSeconds(0.1);
  ASSERT_EQ(w.sp->currentLife, 1) << "the last bullet is still on its way";
  ASSERT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  const int gold = GameManager::Gold();
  w.h.StepSeconds(4);
  EXPECT_LE(w.sp->currentLife, 0) << "the late bullet still counts as a hit";
  EXPECT_FALSE(w.sp->BreakPending());
  EXPECT_EQ(GameManager::Gold(), gold + 10) << "its per-hit amount, and no break amount after the level ended";
  EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 1) << "one end dialog per special level";
}

TEST(SpLevelMends, TheBreakIsBankedOnceWhetherTheEndOrTheBankingRunsFirst) {
  for (bool endFirst : {true, false}) {
    BonusWorld w;
    w.FixTables(10, 250);
    const int gold0 = GameManager::Gold();
    w.StartAndRun(ItemType::Gold);
    w.Hit(100);
    ASSERT_TRUE(w.sp->BreakPending());
    // Ending early pays the pending break at once, and the banking that was already scheduled must
    // then find nothing left. Both orders have to give 100 x 10 + 250 = 1250.
    if (endFirst) w.sp->GameOver();
    w.h.StepSeconds(4);
    EXPECT_EQ(GameManager::Gold(), gold0 + 1250) << (endFirst ? "the end ran first" : "the banking ran first");
    EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  }
}

TEST(SpLevelMends, LeavingTheSceneBetweenTheBreakAndItsBankingStillPaysIt) {
  BonusWorld w;
  w.FixTables(10, 250);
  const int gold0 = GameManager::Gold();
  w.StartAndRun(ItemType::Gold);
  w.Hit(100);
  ASSERT_TRUE(w.sp->BreakPending());
  // Clearing the scene destroys the controller before its delayed banking is due, so the pending
  // 250 has to be paid as it goes away.
  w.h.world->ClearScene();
  w.h.Step(2);
  EXPECT_EQ(GameManager::Gold(), gold0 + 1250);
}

TEST(SpLevelMends, ASecondVideoCallbackOrTapRunsTheEndDialogsActionOnce) {
  BonusWorld w;
  int retries = 0, closes = 0;
  engine::GameObject* dlg = DialogLayerManager::intance->CreateLayerByName("SpLevelEnd");
  ASSERT_NE(dlg, nullptr);
  auto* end = dlg->GetComponent<SpLevelEndLayer>();
  end->InitUI(true, ItemType::Gold);
  end->clickTrygain = [&] { ++retries; };
  end->clickGetReward = [&] { ++closes; };
  // The first callback uses up the dialog's one action. The second callback and the tap on the
  // other button then do nothing, so the retry runs once and the close handler is not called.
  end->OnRewardAdClosed();
  end->OnRewardAdClosed();
  end->OnClickGetReward();
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(closes, 0);
}

}  // namespace

// A player firing fast keeps tapping where the end dialog's retry-by-video button comes up: no tap of
// that streak starts a video, nor do the dialog's first taps after a retry reach its confirm button. A
// deliberate tap after a pause still works.
TEST(SpLevelTaps, TappingEightTimesASecondThroughTheEndNeverStartsAVideo) {
  BonusWorld w;
  playtest::Ads ads;
  w.FixTables(0.01f, 250);
  bonustest::Events ev;
  w.StartAndRun(ItemType::Money);
  // Where the retry button will be: the finger stays there while the chest is fired at.
  engine::GameObject* probe = engine::Instantiate("SpLevelEnd", DialogLayerManager::intance->transform());
  ASSERT_NE(probe, nullptr);
  const engine::Vec2 retryAt = autoplay::CentreOf(probe->transform()->Find("Bg/tryAgainPanel/btnVideo"));
  const engine::Vec2 confirmAt = autoplay::CentreOf(probe->transform()->Find("Bg/btnConfirm"));
  engine::Destroy(probe);
  w.h.Step(1);
  auto tapFor = [&](double seconds, engine::Vec2 at) {
    for (double t = 0; t < seconds; t += 0.125) {
      engine::Input::InjectTapCanvas(at);
      w.h.StepSeconds(0.125);
    }
  };
  tapFor(15.0 + 3.0, retryAt);  // through the time-out and three seconds of the open end dialog
  ASSERT_EQ(w.OpenDialogs("SpLevelEnd"), 1);
  EXPECT_EQ(ev.Count("crazychest_ad_trigger_2"), 1);  // the dialog offered the retry
  EXPECT_FALSE(ads.Showing()) << "a tap of the firing streak started the video";
  EXPECT_EQ(ev.Count("crazychest_ad_watch_2"), 0);

  // The player stops, looks, and taps the retry on purpose.
  w.h.StepSeconds(1.0);
  engine::Input::InjectTapCanvas(retryAt);
  w.h.StepSeconds(0.2);
  ASSERT_TRUE(ads.Showing());
  ads.Finish(true);
  w.h.Step(3);
  EXPECT_EQ(ev.Count("crazychest_ad_watch_2"), 1);
  ASSERT_TRUE(w.sp->IsOpen());

  // The second run's end has only the confirm button, again under a finger that fires on.
  w.h.StepSeconds(1.8);
  tapFor(15.2 + 2.0, confirmAt);
  ASSERT_EQ(w.OpenDialogs("SpLevelEnd"), 1) << "a firing tap closed the end dialog unseen";
  w.h.StepSeconds(1.0);
  engine::Input::InjectTapCanvas(confirmAt);
  w.h.StepSeconds(0.5);
  EXPECT_EQ(w.OpenDialogs("SpLevelEnd"), 0);
  EXPECT_FALSE(w.sp->IsOpen());
}

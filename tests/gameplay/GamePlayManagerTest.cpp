// The play session of the game scene: which target each stage gets, the boss choice and its cycle, the
// boss difficulty bands, the stage label and icons, the energy figure, the knife supply and throws, and
// the level end carrying the lives into the next level.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "ui/LanguageManager.h"
#include "gameplay/Circle.h"
#include "gameplay/GameOverLayer.h"
#include "gameplay/GamePlayManagerTestKit.h"
#include "gameplay/Knife.h"
#include "state/LocalDataTool.h"

using playtest::PlayWorld;

namespace {

// Level and stage of the running game, then that stage's target spawned afresh.
void SpawnFor(GamePlayManager* gm, int level, int stage) {
  // The level is set before the stage and both before the spawn, because SpawnCircle takes no
  // arguments and picks its target from this state.
  GameManager::SetLevel(level);
  GameManager::SetStage(stage);
  // Targets of an earlier call are destroyed first, so repeated calls in one test do not pile up
  // under the spawn point. Several tests read TargetName without stepping a frame in between; it
  // looks at the last child, which is the newly spawned target even if an old one is still
  // attached.
  if (engine::Transform* p = gm->circleSpawnPoint.Get())
    for (engine::Transform* c : p->children()) engine::Destroy(c->gameObject());
  gm->SpawnCircle();
}

}  // namespace

// Level 1 uses the guide target on its normal stages. Levels 2 to 10 read pre10StageConfigs at
// (level - 2) * 4 + stage - 1, so level 3 stage 1 gives 4 and level 10 stage 4 gives 35. From
// level 11 the stage alone picks from circlePrefabs, at stage - 1.
TEST(GamePlayManagerStages, EachStageSpawnsTheTemplateOfTheTable) {
  PlayWorld w;
  GameManager::SetLevel(2);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  // The cases below index up to entry 35 of this table and entry 2 of circlePrefabs, so both sizes
  // are asserted before the case list is built.
  ASSERT_GE(gm->pre10StageConfigs.size(), 36u);
  ASSERT_GE(gm->circlePrefabs.size(), 4u);
  struct Case {
    int level, stage;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, 1, gm->GuideCircle},           {1, 4, gm->GuideCircle},           {2, 1, gm->pre10StageConfigs[0]},
      {2, 4, gm->pre10StageConfigs[3]},  {3, 1, gm->pre10StageConfigs[4]},  {10, 4, gm->pre10StageConfigs[35]},
      {11, 3, gm->circlePrefabs[2]},     {40, 1, gm->circlePrefabs[0]},
  };
  for (const Case& c : cases) {
    SpawnFor(gm, c.level, c.stage);
    w.h.Step();
    EXPECT_EQ(w.TargetName(), c.expected) << "level " << c.level << " stage " << c.stage;
    ASSERT_TRUE(gm->currentCircle) << "level " << c.level << " stage " << c.stage;
    EXPECT_EQ(gm->currentCircle->gameObject()->name(), c.expected);
  }
}

TEST(GamePlayManagerStages, LevelOneBossIsTheTutorialBossNamedBoss) {
  PlayWorld w;
  GameManager::SetLevel(1);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  // The boss stage is the last stage of the level, so it is read from the level's configuration
  // while level 1 is current.
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  SpawnFor(gm, 1, T);
  w.h.Step();
  EXPECT_EQ(w.TargetName(), gm->GuidBoss);
  ASSERT_TRUE(gm->lblStage);
  EXPECT_EQ(gm->lblStage->text, "Boss");
}

TEST(GamePlayManagerStages, TheTargetGrowsInAndFitsHalfTheScreenWidth) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GamePlayManager* gm = w.Load();
  ASSERT_TRUE(gm && gm->currentCircle);
  engine::Transform* t = gm->currentCircle->transform();
  // Load has stepped only one frame, so the scale is still close to its starting value. The final
  // scale, 720 * 0.5 / 320 + 0.05 = 1.175, is checked after the 0.4 s wait.
  EXPECT_LT(t->localScale.x, 0.6f);  // 0.2 at the spawn, one frame of the grow-in
  w.h.StepSeconds(0.4);
  // 720 visible units x 0.5 over a 320-unit sprite, plus 0.05.
  EXPECT_NEAR(t->localScale.x, 720.0f * 0.5f / 320.0f + 0.05f, 1e-3);
  EXPECT_FLOAT_EQ(t->localScale.x, t->localScale.y);
  EXPECT_EQ(t->parent(), gm->circleSpawnPoint.Get());
  EXPECT_FLOAT_EQ(t->localRotation, 0);
}

// ---------------------------------------------------------------- bosses

TEST(GamePlayManagerBosses, SixBossesInOrderThenAShuffledCycleRefilledWhenUsedUp) {
  PlayWorld w;
  GameManager::SetLevel(2);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  ASSERT_GE(gm->BossPrefabs.size(), 6u);
  gm->BossPrefabs.resize(6);
  LocalDataTool::SetIntArray("BossResIndexAarry", {});

  for (int level = 2; level <= 6; ++level) EXPECT_EQ(gm->GetBossResIndexByLevel(level), level - 1);
  EXPECT_TRUE(LocalDataTool::GetIntArray("BossResIndexAarry").empty()) << "levels within the table draw nothing";

  // Level 7 and on: a stored cycle of 1..6 in some order, one number gone with each boss defeated.
  std::set<int> defeated;
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  for (int round = 0; round < 6; ++round) {
    SpawnFor(gm, 7 + round, T);
    std::vector<int32_t> cycle = LocalDataTool::GetIntArray("BossResIndexAarry");
    ASSERT_EQ(cycle.size(), static_cast<size_t>(6 - round));
    const int drawn = LocalDataTool::GetInt("BossResIndex");
    EXPECT_NE(std::find(cycle.begin(), cycle.end(), drawn + 1), cycle.end()) << "the boss drawn is in the cycle";
    EXPECT_EQ(w.TargetName(), gm->BossPrefabs[static_cast<size_t>(drawn)].BossPrefab);
    const std::string& bossKey = gm->BossPrefabs[static_cast<size_t>(drawn)].Bossname;
    EXPECT_EQ(gm->lblStage->text, LanguageManager::TextOr(bossKey, bossKey));
    if (round == 0) {
      std::vector<int32_t> sorted = cycle;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    }
    gm->NextLevel();  // the boss is defeated
    cycle = LocalDataTool::GetIntArray("BossResIndexAarry");
    EXPECT_EQ(cycle.size(), static_cast<size_t>(5 - round));
    EXPECT_EQ(std::find(cycle.begin(), cycle.end(), drawn + 1), cycle.end());
    defeated.insert(drawn);
    gm->StopAllCoroutines();  // the level-end dialog is not under test here
  }
  EXPECT_EQ(defeated.size(), 6u) << "each boss of the cycle comes once";
  EXPECT_TRUE(LocalDataTool::GetIntArray("BossResIndexAarry").empty());
  SpawnFor(gm, 13, T);
  EXPECT_EQ(LocalDataTool::GetIntArray("BossResIndexAarry").size(), 6u) << "an empty cycle is refilled";
}

TEST(GamePlayManagerBosses, AFailedBossRemovesNothingFromTheCycle) {
  PlayWorld w;
  GameManager::SetLevel(2);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  LocalDataTool::SetIntArray("BossResIndexAarry", {3, 1});
  const int n = static_cast<int>(gm->BossPrefabs.size());
  // n + 1 is the first level past the table, where the stored cycle decides. The numbers {3, 1}
  // allow the indices 2 and 0, and the array must read back unchanged, in the same order, since
  // asking for an index is not a defeat.
  const int idx = gm->GetBossResIndexByLevel(n + 1);
  EXPECT_TRUE(idx == 2 || idx == 0) << idx;
  EXPECT_EQ(LocalDataTool::GetIntArray("BossResIndexAarry"), (std::vector<int32_t>{3, 1}));
}

TEST(GamePlayManagerBosses, StoredCycleWithNumbersPastTheTableIsCleaned) {
  PlayWorld w;
  GameManager::SetLevel(2);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  const int n = static_cast<int>(gm->BossPrefabs.size());
  // One number lies past the table, one lies below 1, and only 2 is usable, so the index must be 2
  // - 1 = 1. The question is asked five times because a single draw could land on the good number
  // by luck. The cleaned cycle is also written back to storage.
  LocalDataTool::SetIntArray("BossResIndexAarry", {n + 4, 0, 2});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gm->GetBossResIndexByLevel(n + 1), 1);
  EXPECT_EQ(LocalDataTool::GetIntArray("BossResIndexAarry"), (std::vector<int32_t>{2}));
}

TEST(GamePlayManagerBosses, DifficultyBands) {
  PlayWorld w;
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  gm->bossLevelConfig.clear();
  EXPECT_EQ(gm->GetBossConfigIndexByLevel(30), 1) << "no bands";

  // A band is first level, last level and a configuration number counted from 1, while the result
  // is an index from 0. Level 12 falls in {9, 12, 2} and gives 1; level 13 falls in {13, 20, 3}
  // and gives 2. Both ends of a band belong to it. Level 25 is past the last band and keeps that
  // band's 2, and level 3, below the first band, gives 0.
  gm->bossLevelConfig = {{9, 12, 2}, {13, 20, 3}};
  struct Case {
    int level, expected;
  };
  for (const Case& c : std::vector<Case>{{9, 1}, {10, 1}, {12, 1}, {13, 2}, {20, 2}, {25, 2}, {3, 0}})
    EXPECT_EQ(gm->GetBossConfigIndexByLevel(c.level), c.expected) << "level " << c.level;

  // This table leaves levels 13 and 14 uncovered. A gap gives 0 rather than the nearest band,
  // unlike a level past the end.
  gm->bossLevelConfig = {{9, 12, 2}, {15, 20, 3}};
  EXPECT_EQ(gm->GetBossConfigIndexByLevel(13), 0) << "a level between two bands";
  EXPECT_EQ(gm->GetBossConfigIndexByLevel(21), 2) << "past every band: the last band";
}

// ---------------------------------------------------------------- label and icons

TEST(GamePlayManagerLabel, StageIconsAndLabelAtStageThreeOfFive) {
  PlayWorld w;
  GameManager::SetLevel(4);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  ASSERT_EQ(GameManager::GetCurrentLevelStageConfig().totalStage, 5);
  ASSERT_EQ(gm->stageIcons.size(), 5u);
  GameManager::SetStage(3);  // the setter redraws
  EXPECT_EQ(gm->lblStage->text, "TAHAP 4-3");
  for (int k = 0; k <= 3; ++k) EXPECT_TRUE(gm->stageIcons[k]->gameObject()->activeSelf()) << k;
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(gm->stageIcons[k]->color, gm->stageIconActiveColor) << k;
  EXPECT_EQ(gm->stageIcons[3]->color, gm->stageIconNormalColor);
  EXPECT_EQ(gm->stageIcons[4]->color, gm->stageIconNormalColor) << "the boss icon";

  gm->currentBossName = "BOS UJI";
  GameManager::SetStage(5);
  EXPECT_EQ(gm->lblStage->text, "BOS UJI");
  for (int k = 0; k <= 3; ++k) EXPECT_FALSE(gm->stageIcons[k]->gameObject()->activeSelf()) << k;
  EXPECT_EQ(gm->stageIcons[4]->color, gm->stageIconActiveColor);

  GameManager::SetStage(1);
  EXPECT_EQ(gm->lblStage->text, "TAHAP 4-1");
  for (int k = 0; k <= 3; ++k) EXPECT_TRUE(gm->stageIcons[k]->gameObject()->activeSelf()) << k;
  EXPECT_EQ(gm->stageIcons[0]->color, gm->stageIconActiveColor);
  EXPECT_EQ(gm->stageIcons[1]->color, gm->stageIconNormalColor);
}

// ---------------------------------------------------------------- energy

TEST(GamePlayManagerEnergy, SetUpShowsOneLessClearingChargesOneRestartGivesTheFigureBack) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GameManager::SetPlayerPower(10);
  GameManager::SetPlayerPowerDisplay(10);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 9) << "the stage's cost is shown at its set-up";
  EXPECT_EQ(GameManager::PlayerPower(), 10) << "and charged only when it is cleared";

  gm->NextLevel();  // stage 1 cleared
  EXPECT_EQ(GameManager::PlayerPower(), 9);
  EXPECT_EQ(GameManager::Stage(), 2);
  w.h.StepSeconds(0.2);  // stage 2 is set up 0.1 s later
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 8);

  gm->RestartGame(false);
  // This has to be read before the next frame, because the reload then sets stage 1 up and takes
  // one off the displayed figure again.
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 9) << "a restart gives back the figure of the stage left";
  w.h.Step();  // the reload sets stage 1 up again
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 8);
  EXPECT_EQ(GameManager::Stage(), 1);
  EXPECT_EQ(GameManager::PlayerPower(), 9);
}

TEST(GamePlayManagerEnergy, NoEnergyWithVideosLeftOffersTheEnergyDialogAndTheStageWaits) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GameManager::SetPlayerPower(0);
  GameManager::SetPlayerPowerDisplay(0);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(w.Dialog("OutOfPower"), nullptr);
  EXPECT_FALSE(gm->currentCircle) << "the stage waits for the dialog's answer";
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 0);

  // An energy video paid out; the dialog's yes sets the stage up.
  GameManager::SetPlayerPower(10);
  // The displayed figure is raised along with the stored one, since set-up takes its one from what
  // is displayed: 10 becomes 9.
  GameManager::SetPlayerPowerDisplay(10);
  // The answer sets the stage up within the call, so the target and the figure are checked without
  // stepping a frame.
  DialogLayerManager::intance->OnDialogClickYes();
  EXPECT_TRUE(gm->currentCircle);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 9);
}

TEST(GamePlayManagerEnergy, DecliningTheEnergyDialogGoesHomeAndDropsTheCollectedRewards) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GameManager::SetPlayerPower(0);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  ASSERT_NE(w.Dialog("OutOfPower"), nullptr);
  BalanceBox::inBoxGolds(300);
  // A displayed 7 differs from the stored 0 on purpose, so the check below can tell a real reset
  // from a figure that never moved.
  GameManager::SetPlayerPowerDisplay(7);
  DialogLayerManager::intance->OnDialogClickNo();
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_EQ(GameManager::PlayerPowerDisplay(), 0) << "the figure shows the stored energy again";
}

// ---------------------------------------------------------------- knives and throws

TEST(GamePlayManagerKnives, OneKnifeLoadedSlidesInAndATapWhileItFliesLoadsNothing) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  engine::Transform* point = gm->KnifeSpawnPoint.Get();
  ASSERT_EQ(point->childCount(), 1);
  engine::Transform* knife = point->GetChild(0);
  EXPECT_EQ(knife->gameObject()->name(), "Knife1");
  EXPECT_FLOAT_EQ(knife->localScale.x, 0.55f);
  // Read right after Load, which steps a single frame, while the knife is still near the start of
  // its slide. The slide is over within the 0.15 s that follow.
  EXPECT_LT(knife->localPosition.y, -50.0f) << "it starts below the launch point";
  w.h.StepSeconds(0.15);
  EXPECT_NEAR(knife->localPosition.y, 0.0f, 1e-3);
  EXPECT_EQ(gm->totalSpawnKnife, 1);
  ASSERT_TRUE(gm->currentKnife);

  engine::Input::InjectTapCanvas({0, -200});
  w.h.Step(2);
  EXPECT_TRUE(gm->currentKnife->isFire);
  engine::Input::InjectTapCanvas({0, -200});  // the loaded knife is the one in flight
  w.h.Step(2);
  // The count stays at 1 through both taps: throwing does not load the next knife at once, and a
  // tap during the flight neither throws nor loads another.
  EXPECT_EQ(gm->totalSpawnKnife, 1);
}

TEST(GamePlayManagerKnives, ATapOnTheScreensControlsNeverThrows) {
  PlayWorld w;
  GameManager::SetLevel(3);
  GamePlayManager* gm = w.Load();
  ASSERT_TRUE(gm && gm->currentKnife && gm->spLevelDoor);
  // The knife has finished sliding in by now, so a tap that got past the control would find a
  // loaded knife to throw.
  w.h.StepSeconds(0.2);
  engine::Vec2 corners[4];
  gm->spLevelDoor->rectTransform()->GetWorldCorners(corners);
  // Corners 0 and 2 lie diagonally opposite, so their average is the centre of the level door
  // control.
  engine::Input::InjectTapCanvas({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
  w.h.Step(3);
  EXPECT_FALSE(gm->currentKnife->isFire);
}

// ---------------------------------------------------------------- level end

TEST(GamePlayManagerLevelEnd, LivesCarryIntoTheNextLevelAndTheLevelRewardIsBanked) {
  PlayWorld w;
  GameManager::SetLevel(5);
  GameManager::SetGold(1000);
  GamePlayManager* gm = w.Load();
  ASSERT_NE(gm, nullptr);
  const int T = GameManager::GetCurrentLevelStageConfig().totalStage;
  EXPECT_EQ(GameManager::CurrentLife(), 3);
  GameManager::SetCurrentLife(1);  // two lives lost in this level
  BalanceBox::inBoxGolds(120);
  LocalDataTool::SetBool("isrestart_game", false);
  SpawnFor(gm, 5, T);
  const std::string bossLabel = gm->lblStage->text;
  gm->NextLevel();  // the boss is defeated
  w.h.StepSeconds(4.5);  // banner, collect animation
  EXPECT_EQ(GameManager::Level(), 6);
  EXPECT_EQ(GameManager::Stage(), 1);
  EXPECT_EQ(gm->lblStage->text, bossLabel) << "the next level's stage shows behind the level's reward dialog";
  GameOverLayer* dlg = gm->guideParent->GetComponentInChildren<GameOverLayer>();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->gold, 120);
  dlg->OnClickCool();
  w.h.Step(2);
  EXPECT_EQ(GameManager::Gold(), 1120);
  EXPECT_EQ(BalanceBox::inBoxGolds(), 0);
  EXPECT_EQ(GameManager::CurrentLife(), 1) << "lives are not refilled after a boss";
  ASSERT_TRUE(gm->wheelLayer) << "the lucky wheel opens once the level reward dialog is closed";
  EXPECT_TRUE(gm->bossEnd);
  gm->WeelGameOver();  // what the wheel's result dialog does when its reward is taken
  w.h.Step(2);
  EXPECT_FALSE(gm->wheelLayer);
  EXPECT_EQ(w.TargetName(), gm->pre10StageConfigs[(6 - 2) * 4]) << "stage 1 of level 6";
  EXPECT_EQ(gm->lblStage->text, "TAHAP 6-1");
  EXPECT_TRUE(LocalDataTool::GetBool("isrestart_game"));
  EXPECT_FALSE(gm->bossEnd) << "the boss banner goes when the level goes on";
}

// ---------------------------------------------------------------- the rating dialog

TEST(GamePlayManagerRating, AStageSetUpAtLevelFourAsksForTheRatingAndOtherLevelsDoNot) {
  for (int level : {3, 4, 5}) {
    PlayWorld w;
    int asked = 0;
    GameHooks::rating->owner = &asked;
    GameHooks::rating->Open = [&asked] { ++asked; };
    GameManager::SetLevel(level);
    ASSERT_NE(w.Load(), nullptr);
    w.h.Step();
    EXPECT_EQ(asked, level == 4 ? 1 : 0) << "level " << level;
  }
}

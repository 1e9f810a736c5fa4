// The rim's bookkeeping: arcs and their overlaps, free centres for new pickups, the bomb's clearing,
// and the reward-count table chosen by the player's cash.
#include "engine/store/PlayerPrefs.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/scene/SpriteRenderer.h"
#include "gameplay/CircleTestFixture.h"
#include "gameplay/Gold.h"
#include "gameplay/GuidManager.h"
#include "gameplay/Money.h"

using namespace circle_test;

namespace {

// Half the width goes to each side of the centre and the ends are brought back into 0 to 359: 0 -
// 7 becomes 353 and 355 + 9 becomes 4. An arc wraps when its left end is then larger than its
// right end. A centre of 360 gives the same ends as 0.
TEST(RimArc, EndsAndWrapping) {
  const RegionItem knife0 = RegionItem::Make(0, 14, ItemType::Knife, nullptr);
  EXPECT_EQ(knife0.left, 353);
  EXPECT_EQ(knife0.right, 7);
  EXPECT_TRUE(knife0.Wraps());
  const RegionItem at355 = RegionItem::Make(355, 18, ItemType::Gold, nullptr);
  EXPECT_EQ(at355.left, 346);
  EXPECT_EQ(at355.right, 4);
  const RegionItem at360 = RegionItem::Make(360, 14, ItemType::Knife, nullptr);
  EXPECT_EQ(at360.left, 353);
  EXPECT_EQ(at360.right, 7);
  const RegionItem mid = RegionItem::Make(100, 14, ItemType::Knife, nullptr);
  EXPECT_EQ(mid.left, 93);
  EXPECT_EQ(mid.right, 107);
  EXPECT_FALSE(mid.Wraps());
}

// Two arcs overlap when their centres are closer than the sum of their half widths: 14 for two
// knives, 7 + 9 = 16 for a knife and a coin, 30 + 9 = 39 for the blast and a coin. The distance is
// taken around the circle, so 346 counts as 14 away from 0.
TEST(RimArc, OverlapIsOpenSoArcsTouchingEndToEndDoNot) {
  struct Case {
    int a, wa, b, wb;
    bool overlap;
  };
  const Case cases[] = {
      {100, 14, 114, 14, false},  // [93,107] and [107,121] share one degree
      {100, 14, 113, 14, true},
      {100, 14, 116, 18, false},  // knife and coin end to end
      {100, 14, 115, 18, true},
      {0, 14, 14, 14, false},     // a wrapping arc touching a plain one
      {0, 14, 13, 14, true},
      {0, 14, 346, 14, false},    // [339,353] touches [353,7]
      {0, 14, 347, 14, true},
      {0, 14, 355, 18, true},     // two wrapping arcs always overlap
      {180, 60, 219, 18, false},  // the bomb's blast and a coin 39 degrees away
      {180, 60, 218, 18, true},   // and 38 degrees away
  };
  for (const Case& k : cases) {
    const RegionItem a = RegionItem::Make(k.a, k.wa, ItemType::Knife, nullptr);
    const RegionItem b = RegionItem::Make(k.b, k.wb, ItemType::Gold, nullptr);
    EXPECT_EQ(RegionItem::Overlaps(a, b), k.overlap) << k.a << "/" << k.wa << " vs " << k.b << "/" << k.wb;
    EXPECT_EQ(RegionItem::Overlaps(b, a), k.overlap) << "symmetric";
  }
}

class Rim : public TargetWorld {};

// The left ends are 193, 353 and 41 in the order of recording, and the list is ordered by them
// rather than by the centres.
TEST_F(Rim, RecordingKeepsTheListSortedAndMarksEveryDegree) {
  Circle* c = MakeTarget({{"totalKnife", 3}});
  c->InertOneRegion(200, 14, ItemType::Knife, nullptr);
  c->InertOneRegion(0, 14, ItemType::Knife, nullptr);
  c->InertOneRegion(50, 18, ItemType::Gold, nullptr);
  ASSERT_EQ(c->regionList.size(), 3u);
  EXPECT_EQ(c->regionList[0].ag, 50);
  EXPECT_EQ(c->regionList[1].ag, 200);
  EXPECT_EQ(c->regionList[2].ag, 0) << "a wrapping arc sorts by its left end (353)";
  int marked = 0;
  for (int d = 0; d < 360; ++d) marked += c->regionTag[d];
  // Both end degrees are marked, so an arc of width 14 marks 15 degrees and one of width 18 marks
  // 19.
  EXPECT_EQ(marked, 15 + 15 + 19);
  EXPECT_EQ(c->regionTag[353], 1);
  EXPECT_EQ(c->regionTag[7], 1);
  EXPECT_EQ(c->regionTag[8], 0);
  // The knife at 200 ends at 207. A knife at 210 starts at 203 and overlaps it; one at 214 starts
  // at 207 and only touches, which is allowed.
  EXPECT_TRUE(c->isAreadyInRegion(RegionItem::Make(210, 14, ItemType::Knife, nullptr)));
  EXPECT_FALSE(c->isAreadyInRegion(RegionItem::Make(214, 14, ItemType::Knife, nullptr)));
  c->InitRegionList();
  EXPECT_EQ(c->regionTag[200], 0) << "the set-up clears the degrees";
  EXPECT_EQ(c->regionList.size(), 3u) << "but not the list";
}

TEST_F(Rim, FreeCentresNeverOverlapAnArcAndMayTouchOne) {
  Circle* c = MakeTarget({{"totalKnife", 3}});
  // A coin needs 16 degrees between its centre and a knife's, so the gap between 0 and 50 leaves
  // the centres 16 to 34. Over all six gaps 174 centres are free, well above the 100 distinct ones
  // asked for below.
  for (int a : {0, 50, 100, 170, 250, 300}) c->InertOneRegion(a, 14, ItemType::Knife, nullptr);
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) {
    const int centre = c->GenerteEnableRegionItem(18);
    const RegionItem arc = RegionItem::Make(centre, 18, ItemType::Gold, nullptr);
    ASSERT_FALSE(c->isAreadyInRegion(arc)) << centre;
    seen.insert(centre);
  }
  EXPECT_TRUE(seen.count(66)) << "a coin at 66 touches the knife at 50 end to end and is allowed";
  EXPECT_GT(seen.size(), 100u) << "the free centres are drawn across the rim";
}

TEST_F(Rim, OnlyFreeCentreIsFoundAndAFullRimGivesZero) {
  Circle* c = MakeTarget({{"totalKnife", 3}});
  c->InertOneRegion(280, 342, ItemType::Knife, nullptr);  // covers 109 .. 91 through 0
  // The gap runs from 91 to 109, exactly the 18 degrees of a coin, so 100 is the one centre that
  // fits and it touches the big arc at both ends. The arc of width 4 recorded next covers 98 to
  // 102 and takes that last place away.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(c->GenerteEnableRegionItem(18), 100);
  c->InertOneRegion(100, 4, ItemType::Knife, nullptr);
  EXPECT_EQ(c->GenerteEnableRegionItem(18), 0);
}

// The blast of width 60 at 180 covers 150 to 210. The knife lies inside it at 183 to 197, the item
// at 142 reaches 151 and is caught, and the coin at 219 starts at 210 and is spared. The bomb's
// own arc is also inside, so it survives by a rule of its own and not by distance.
TEST_F(Rim, BombClearsWithinItsBlastAndSparesWhatOnlyTouchesIt) {
  Circle* c = MakeTarget({{"totalKnife", 3}});
  auto make = [&](const char* name, int angle, int width, ItemType t) {
    engine::GameObject* go = engine::GameObject::Create(name, c->transform());
    go->AddComponent<engine::SpriteRenderer>();
    c->InertOneRegion(angle, width, t, go);
    // A Ref reads as false once its object is destroyed, which the checks after the blast depend
    // on; a raw pointer would dangle.
    return engine::Ref<engine::GameObject>(go);
  };
  auto bomb = make("bomb", 180, 24, ItemType::Boom);
  auto knife = make("knife", 190, 14, ItemType::Knife);
  auto coin39 = make("coin39", 219, 18, ItemType::Gold);
  auto coin38 = make("coin38", 142, 18, ItemType::Money);
  auto far = make("far", 300, 14, ItemType::Knife);
  c->TriggerBoom(180, 60);
  EXPECT_FALSE(knife->GetComponent<engine::SpriteRenderer>()->enabled()) << "hidden at once";
  // Cleared items are hidden immediately but destroyed later, so time has to pass before their
  // references are checked.
  h.StepSeconds(0.4);
  EXPECT_FALSE(knife) << "a knife 10 degrees away goes";
  EXPECT_FALSE(coin38) << "a coin 38 degrees away goes";
  EXPECT_TRUE(coin39) << "a coin 39 degrees away only touches the blast";
  EXPECT_TRUE(far);
  EXPECT_TRUE(bomb) << "the bomb's own arc is not cleared by its blast";
  EXPECT_EQ(c->regionList.size(), 5u) << "arcs stay recorded";
}

class RimRewards : public TargetWorld {
 protected:
  // Three tables of distinct single counts, so the table used shows in the count drawn.
  void SetTables() {
    auto table = [](int n) {
      CircleConfig cfg;
      RandomReward r;
      r.Weight = 1;
      r.RewardCount = n;
      cfg.rewardConfig = {r};
      return cfg;
    };
    // The position in the vector is the cash band, so the order of the tables matters: normal
    // targets draw 1, 2 or 3 rewards and bosses 4, 5 or 6.
    gm->circleRewardConfigs = {table(1), table(2), table(3)};
    gm->bossRewardConfigs = {table(4), table(5), table(6)};
  }
};

TEST_F(RimRewards, MoneyBandsPickTheTable) {
  SetTables();
  Circle* c = MakeTarget({{"totalKnife", 3}});
  struct Case {
    float money;
    int normal, boss;
  };
  // 50 and 75 both belong to the middle band, and anything above 75 to the last. Unlike the odds
  // of an item being money, the table does not change again near 80.
  const Case cases[] = {{0, 1, 4}, {49.99f, 1, 4}, {50, 2, 5}, {75, 2, 5}, {75.005f, 3, 6}, {79.995f, 3, 6}, {200, 3, 6}};
  for (const Case& k : cases) {
    GameManager::SetMoney(k.money);
    // The same target is switched between normal and boss, so this also checks that the table is
    // looked up on each call and not fixed when the target is made.
    c->isBoss = false;
    ASSERT_EQ(c->GetRewardConfigList().size(), 1u);
    EXPECT_EQ(c->GetRewardConfigList()[0].RewardCount, k.normal) << k.money;
    c->isBoss = true;
    EXPECT_EQ(c->GetRewardConfigList()[0].RewardCount, k.boss) << k.money;
  }
}

TEST_F(RimRewards, AMissingBandGivesNoRewards) {
  // Only bands 0 and 1 remain, while a balance of 80 asks for index 2; the lookup must return an
  // empty list instead of reading past the end.
  gm->circleRewardConfigs.resize(2);
  Circle* c = MakeTarget({{"totalKnife", 3}});
  GameManager::SetMoney(80);
  EXPECT_TRUE(c->GetRewardConfigList().empty());
}

// Looks at direct children only, so a tagged object deeper in the hierarchy is not counted.
int CountTagged(Circle* c, const char* tag) {
  int n = 0;
  for (engine::Transform* ch : c->transform()->children()) n += ch->gameObject()->CompareTag(tag);
  return n;
}

TEST_F(RimRewards, DrawnRewardsArePlacedOnFreeArcsOfTheRim) {
  SetTables();
  engine::PlayerPrefs::SetFloat("Player_Money", 30);  // the first item is money, the rest may be
  GameManager::SetMoney(30);
  Circle* c = MakeTarget({{"totalKnife", 3}, {"isBoss", true}, {"levelKnifeConfig", {{{"KnifeAngles", {90, 200}}}}}});
  const int coins = CountTagged(c, "Gold");
  const int notes = CountTagged(c, "Money");
  EXPECT_EQ(coins + notes, 4) << "band 0 of the boss tables holds a count of 4";
  EXPECT_GE(notes, 1);
  ASSERT_EQ(c->regionList.size(), 6u);
  for (size_t i = 0; i < c->regionList.size(); ++i)
    for (size_t j = i + 1; j < c->regionList.size(); ++j)
      EXPECT_FALSE(RegionItem::Overlaps(c->regionList[i], c->regionList[j])) << i << " vs " << j;
  for (const RegionItem& r : c->regionList) {
    engine::GameObject* go = r.itemObj.Get();
    ASSERT_NE(go, nullptr);
    const float expectR = r.type == ItemType::Knife ? 154.0f : 154.0f + 17.0f;
    EXPECT_NEAR(go->transform()->localPosition.Length(), expectR, 0.05f);
    EXPECT_EQ(Circle::RimAngleOf(go->transform()->localPosition) % 360, r.ag % 360);
    if (r.type == ItemType::Gold) {
      const int v = go->GetComponent<Gold>()->value;
      EXPECT_GE(v, 100);
      EXPECT_LE(v, 150);
    }
    if (r.type == ItemType::Money) {
      EXPECT_FLOAT_EQ(go->GetComponent<Money>()->value, 0.05f);
    }
  }
}

TEST_F(RimRewards, BombFromStageThreeOfLevelEightOnly) {
  struct Case {
    int level, stage;
    bool guide;
    int bombs;
  };
  // Each row without a bomb fails one condition: stage 2 is too early, level 7 is too low, and the
  // last row is a tutorial target. Level 12 shows that bombs go on after level 8.
  const Case cases[] = {{8, 3, false, 1}, {8, 2, false, 0}, {7, 4, false, 0}, {12, 3, false, 1}, {9, 4, true, 0}};
  for (const Case& k : cases) {
    GameManager::SetLevel(k.level);
    GameManager::SetStage(k.stage);
    Circle* c = MakeTarget({{"totalKnife", 3}, {"isGuide", k.guide}});
    EXPECT_EQ(CountTagged(c, "Boom"), k.bombs) << "level " << k.level << " stage " << k.stage;
    if (k.bombs) {
      const RegionItem& r = c->regionList.back();
      EXPECT_EQ(r.type, ItemType::Boom);
      // Adding 360 before the remainder keeps the width right for a wrapping arc: ends 353 and 17
      // give 24 and not a negative number.
      EXPECT_EQ((r.right - r.left + 360) % 360, 24);
      EXPECT_NEAR(r.itemObj->transform()->localPosition.Length(), 154 + 25, 0.05f);
    }
    // Removes this target and lets a step pass before the next row makes its own, so that targets
    // do not pile up in the world.
    engine::Destroy(c->gameObject());
    h.Step();
  }
}

TEST_F(RimRewards, TutorialTargetsPlaceTheGuidesFixedRewardsOfTheStage) {
  SetTables();
  GuidManager* guide = engine::GameObject::Create("Guide")->AddComponent<GuidManager>();
  // The stage number selects the key, so with stage 2 set below the single coin of stage1 must not
  // appear. The guide has to exist before the target is made, because the rewards are placed while
  // the target is set up.
  guide->rewardAngles = {
      {"stage1", {{ItemType::Gold, 270}}},
      {"stage2", {{ItemType::Money, 0}, {ItemType::Gold, 5}, {ItemType::Gold, 120}}},  // 0 and 5 overlap: not tested
  };
  GameManager::SetLevel(1);
  GameManager::SetStage(2);
  Circle* c = MakeTarget({{"totalKnife", 3}, {"isGuide", true}});
  ASSERT_EQ(c->regionList.size(), 3u) << "the drawn rewards are not placed on a tutorial target";
  std::vector<std::pair<int, ItemType>> placed;
  for (const RegionItem& r : c->regionList) placed.push_back({r.ag, r.type});
  // The list is ordered by left end, so the arc centred on 0, which starts just below 360, comes
  // after the one at 120. Sorting by centre makes the comparison independent of that.
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (std::vector<std::pair<int, ItemType>>{{0, ItemType::Money}, {5, ItemType::Gold}, {120, ItemType::Gold}}));
  for (const RegionItem& r : c->regionList) {
    if (r.type == ItemType::Gold) {
      const int v = r.itemObj->GetComponent<Gold>()->value;
      EXPECT_GE(v, 100);
      EXPECT_LE(v, 150);
    } else {
      EXPECT_FLOAT_EQ(r.itemObj->GetComponent<Money>()->value, 0.05f);
    }
  }
}

}  // namespace

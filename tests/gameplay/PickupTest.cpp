// Pickups on the rim met by real thrown knives: gold and money collected on the way into the wood, the
// bomb's life, blast and spent knife (and the last knife of a supply given back), the star's credit,
// and when a star may be placed.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/Boom.h"
#include "gameplay/CircleTestFixture.h"
#include "gameplay/Gold.h"
#include "gameplay/Money.h"
#include "gameplay/Star.h"
#include "state/G_Configs.h"

using namespace circle_test;

namespace {

// Throws knives at a target and reads what a pickup leaves behind. Place puts a pickup on the rim,
// Load and Throw send a knife, and StepUntil runs frames until a flag on the knife or pickup
// turns. The outcome is then read from BalanceBox, GameManager, PlayerInfo and the objects
// themselves. The balance is shared static state, so it is cleared around each test. On an
// unturned target 90 degrees is the bottom, where the knife strikes, and 270 is the top.
class Pickups : public TargetWorld {
 protected:
  void SetUp() override {
    TargetWorld::SetUp();
    BalanceBox::ClearBalance();
  }
  void TearDown() override {
    BalanceBox::ClearBalance();
    TargetWorld::TearDown();
  }
  // A pickup from its template on the rim of `c`, as the target's spawns place them.
  engine::GameObject* Place(Circle* c, const char* tmpl, int angle, float gap, ItemType type, int width) {
    engine::GameObject* go = engine::Instantiate(tmpl, c->transform());
    Circle::setPosInCircle(c, go, static_cast<float>(angle), gap, -90);
    // Enters the pickup in the target's regionList under the same angle it was placed at, so the
    // list and the rim agree.
    c->InertOneRegion(angle, width, type, go);
    // Bombs and stars also carry the angle themselves, and it must match the region. For gold and
    // money both lookups find nothing.
    if (Boom* b = go->GetComponent<Boom>()) b->spAngle = angle;
    if (Star* s = go->GetComponent<Star>()) s->spAngle = angle;
    return go;
  }
  // A stuck knife becomes a child of the target, so the parent shows where it ended up.
  bool OnTarget(Knife* k, Circle* c) const { return k->transform()->parent() == c->transform(); }
};

TEST_F(Pickups, KnifeCollectsGoldAndMoneyOnItsWayIntoTheWood) {
  struct Case {
    const char* tmpl;
    ItemType type;
  };
  for (const Case& k : {Case{"GoldItem", ItemType::Gold}, Case{"MoneyItem", ItemType::Money}}) {
    // Emptied for each round, or the gold of the first would break the check that the money round
    // adds none.
    BalanceBox::ClearBalance();
    Circle* c = MakeTarget({{"totalKnife", 3}});
    engine::GameObject* go = Place(c, k.tmpl, 90, 0.17f, k.type, 18);
    if (Gold* g = go->GetComponent<Gold>()) g->value = 120;
    if (Money* m = go->GetComponent<Money>()) m->value = G_Configs::Money;
    engine::Ref<engine::GameObject> pickup(go);
    Knife* knife = Load();
    Throw(knife);
    // Waits for the knife to stick and not for the pickup, since the pickup must already have been
    // taken on the way in.
    ASSERT_GT(StepUntil([&] { return knife->isHitted; }), 0) << k.tmpl;
    EXPECT_TRUE(OnTarget(knife, c)) << "the knife keeps flying and sticks";
    // The collected object still exists here, but it has left the target and its collider and
    // sprite are off, so it can be neither hit nor seen until it is destroyed.
    ASSERT_TRUE(pickup);
    if (k.type == ItemType::Gold) {
      EXPECT_TRUE(go->GetComponent<Gold>()->isHited);
      EXPECT_EQ(BalanceBox::inboxGolds(), 120);
      EXPECT_FLOAT_EQ(BalanceBox::inboxMoneys(), 0);
    } else {
      EXPECT_TRUE(go->GetComponent<Money>()->isHited);
      // Compared with a tolerance because it is a float. The test relies on G_Configs::Money being
      // 0.05.
      EXPECT_NEAR(BalanceBox::inboxMoneys(), 0.05f, 1e-6f);
      EXPECT_EQ(BalanceBox::inboxGolds(), 0);
    }
    EXPECT_NE(go->transform()->parent(), c->transform()) << "detached from the target";
    EXPECT_FALSE(go->GetComponent<engine::CircleCollider2D>()->enabled());
    EXPECT_FALSE(go->GetComponent<engine::SpriteRenderer>()->enabled());
    h.StepSeconds(3.1);
    EXPECT_FALSE(pickup) << "gone 3 s later";
    // The old target goes before the next round makes its own, so the next knife has one target to
    // meet.
    engine::Destroy(c->gameObject());
    h.Step();
  }
}

TEST_F(Pickups, BombCostsALifeSpendsTheKnifeAndClearsTheRimAroundIt) {
  // The rim starts with knives at 110 and 200 degrees. From the bomb at 90 they are 20 and 110
  // degrees away, so the first must go and the second must stay.
  Circle* c = MakeTarget({{"totalKnife", 3}, {"levelKnifeConfig", {{{"KnifeAngles", {110, 200}}}}}});
  // Taken before the bomb is placed, while the first two regions are the configured knives.
  engine::Ref<engine::GameObject> near(c->regionList[0].itemObj);
  engine::Ref<engine::GameObject> far(c->regionList[1].itemObj);
  engine::Ref<engine::GameObject> bomb(Place(c, "BoomItem", 90, 0.25f, ItemType::Boom, 24));
  Knife* knife = Load();
  engine::Ref<engine::GameObject> spent(knife->gameObject());
  Throw(knife);
  // The counter dims with the throw, before the knife has met anything.
  ASSERT_EQ(Dimmed(), 1);
  ASSERT_GT(StepUntil([&] { return knife->isBoomed; }), 0) << "the knife never met the bomb";
  EXPECT_EQ(GameManager::CurrentLife(), 2);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_TRUE(bomb->GetComponent<Boom>()->isHited);
  EXPECT_FALSE(knife->GetComponent<engine::SpriteRenderer>()->enabled());
  h.StepSeconds(0.5);
  EXPECT_FALSE(knife->isHitted) << "a bomb knife never sticks";
  EXPECT_EQ(knife->transform()->parent(), launch->transform()) << "it holds the launch point until it goes";
  EXPECT_FALSE(near) << "the stuck knife 20 degrees from the bomb is gone";
  EXPECT_TRUE(far);
  EXPECT_EQ(gm->totalSpawnKnife, 1) << "not the last of the supply: it counts as used";
  EXPECT_EQ(Dimmed(), 1) << "the counter is unchanged";
  // With the 0.5 s above this makes 2.1 s, just past the 2 s after which the spent knife goes.
  h.StepSeconds(1.6);
  EXPECT_FALSE(spent) << "destroyed 2 s after the hit";
  EXPECT_FALSE(bomb);
  EXPECT_EQ(launch->transform()->childCount(), 0) << "the next knife may load";
}

TEST_F(Pickups, LastKnifeOfTheSupplyLostToABombIsGivenBack) {
  Circle* c = MakeTarget({{"totalKnife", 2}});
  Place(c, "BoomItem", 270, 0.25f, ItemType::Boom, 24);  // at the top for now
  Knife* k1 = Load();
  Throw(k1);
  ASSERT_GT(StepUntil([&] { return k1->isHitted; }), 0);
  ASSERT_TRUE(OnTarget(k1, c));
  // The half turn also carries the first knife, stuck at the bottom, up to the top and out of the
  // second one's way.
  c->transform()->localRotation = 180;  // the bomb comes to the bottom
  Knife* k2 = Load();
  Throw(k2);
  // Confirms that the whole supply is used before the bomb is met, which is the case in which a
  // knife is given back.
  ASSERT_EQ(gm->totalSpawnKnife, c->totalKnife);
  ASSERT_GT(StepUntil([&] { return k2->isBoomed; }), 0);
  EXPECT_EQ(GameManager::CurrentLife(), 2);
  EXPECT_EQ(gm->totalSpawnKnife, 1) << "one more knife may load";
  EXPECT_EQ(Dimmed(), 1);
  h.StepSeconds(2.1);
  ASSERT_EQ(launch->transform()->childCount(), 0);
  EXPECT_TRUE(c->GetComponent<engine::SpriteRenderer>()->enabled()) << "no burst yet";
  // After a quarter turn the bottom of the rim is neither where the first knife stuck nor where
  // the bomb was, so the replacement meets free wood.
  c->transform()->localRotation = 90;
  Knife* k3 = Load();
  Throw(k3);
  ASSERT_GT(StepUntil([&] { return k3->isHitted; }), 0);
  ASSERT_TRUE(OnTarget(k3, c));
  h.Step(3);
  EXPECT_FALSE(c->GetComponent<engine::SpriteRenderer>()->enabled()) << "the replacement bursts the target";
}

TEST_F(Pickups, BombWithTheLastLifeFailsTheAttemptAndGivesNothingBack) {
  Circle* c = MakeTarget({{"totalKnife", 1}});
  GameManager::SetCurrentLife(1);
  Place(c, "BoomItem", 90, 0.25f, ItemType::Boom, 24);
  Knife* k = Load();
  Throw(k);
  ASSERT_GT(StepUntil([&] { return k->isBoomed; }), 0);
  EXPECT_EQ(GameManager::CurrentLife(), 0);
  EXPECT_TRUE(GameManager::isGameOver);
  // The single knife is also the last of its supply, yet the count stays at 1 and does not drop to
  // 0, because the attempt is over.
  EXPECT_EQ(gm->totalSpawnKnife, 1);
}

TEST_F(Pickups, StarHitFliesToTheDoorAndMarksTheStage) {
  engine::GameObject* door = engine::GameObject::Create("Door");
  door->transform()->localPosition = {250, 300};
  gm->spLevelDoor = door;
  GameManager::SetStage(2);
  Circle* c = MakeTarget({{"totalKnife", 3}});
  engine::GameObject* star = Place(c, "StarItem", 90, 0.25f, ItemType::Star, 30);
  Knife* k = Load();
  Throw(k);
  ASSERT_GT(StepUntil([&] { return star->GetComponent<Star>()->isHited; }), 0);
  // The tag belongs to the current stage, 2. Stage 1 is checked as well, to show that its
  // neighbour is left alone.
  EXPECT_TRUE(PlayerInfo::GetHitStarTagByIndex(2));
  EXPECT_FALSE(PlayerInfo::GetHitStarTagByIndex(1));
  // No further frame is stepped, so the star must move under the door at the hit and not on
  // arrival.
  EXPECT_EQ(star->transform()->parent(), door->transform());
}

TEST_F(Pickups, WhenAStarMayBePlaced) {
  // The checks build on one another: cash, placed stars and tags carry over from one to the next,
  // so their order matters.
  Circle* c = MakeTarget({{"totalKnife", 3}});
  GameManager::SetStage(2);
  GameManager::SetMoney(10);
  EXPECT_TRUE(c->GetSpawnStarEnable()) << "under 20 cash, always";
  GameManager::SetMoney(50);
  EXPECT_TRUE(c->GetSpawnStarEnable()) << "quota 2, none placed, four stages left";
  PlayerInfo::AddStarNumByLevel(GameManager::Level());
  PlayerInfo::AddStarNumByLevel(GameManager::Level());
  EXPECT_FALSE(c->GetSpawnStarEnable()) << "the level's quota is placed";
  GameManager::SetMoney(95);
  EXPECT_FALSE(c->GetSpawnStarEnable()) << "above 90, never before stage 3";
  // Back to the 10 cash that allowed a star at first. Now the placed and hit tags of the current
  // stage must refuse it.
  GameManager::SetMoney(10);
  PlayerInfo::SetSpawnStarTagByIndex(2);
  PlayerInfo::SetHitStarTagByIndex(2);
  EXPECT_FALSE(c->GetSpawnStarEnable()) << "this stage's star was placed and hit";
}

TEST_F(Pickups, SpawnStarPlacesAndCountsIt) {
  GameManager::SetMoney(10);
  GameManager::SetStage(1);
  Circle* c = MakeTarget({{"totalKnife", 3}});
  // The count is compared with its earlier value, so the test does not depend on it starting at
  // zero.
  const int before = PlayerInfo::GetNowStarNumByLevel(GameManager::Level());
  c->SpawnStar();
  EXPECT_EQ(PlayerInfo::GetNowStarNumByLevel(GameManager::Level()), before + 1);
  EXPECT_TRUE(PlayerInfo::GetSpawnStarTagByIndex(1));
  // Stops the test here on an empty list, since back() would be undefined. The star's region is
  // the last one added.
  ASSERT_FALSE(c->regionList.empty());
  const RegionItem& r = c->regionList.back();
  EXPECT_EQ(r.type, ItemType::Star);
  engine::GameObject* go = r.itemObj.Get();
  ASSERT_NE(go, nullptr);
  EXPECT_FLOAT_EQ(go->transform()->localScale.x, 1.5f);
  // The test does not choose the angle, so it checks that the star and its region hold the same
  // one.
  EXPECT_EQ(go->GetComponent<Star>()->spAngle, r.ag);
}

}  // namespace

// The target wheel: its rotation programme, knives that stick and turn with it, knives lost to a
// knife already stuck, the burst after the last knife, and a boss taking its difficulty elsewhere.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "gameplay/CircleTestFixture.h"

using namespace circle_test;

namespace {

// Degrees, counter-clockwise positive, read back in 0..360, so a plain difference of two readings
// holds only while the target has not passed a full turn.
float Angle(Circle* c) { return c->transform()->localRotation; }

// Measures turning as the difference of two angle readings. The first programme below turns the
// most, 90 + 10 + 40 + 90 + 10 = 240 degrees in five seconds, so no reading wraps.
class CircleRotation : public TargetWorld {
 protected:
  // Degrees the target turns between two moments of the run (measured inside one step).
  float TurnBetween(Circle* c, double from, double to, double& now) {
    // The caller's clock says how far the run has come, so from must not lie before it; the clock
    // is moved on to the end of the window for the next call.
    h.StepSeconds(from - now);
    const float a = Angle(c);
    h.StepSeconds(to - from);
    now = to;
    return Angle(c) - a;
  }
};

// Each step turns at its own pace (degrees per second = z for 1 s steps), so the speed seen in the
// middle of each second names the step running then.
struct OrderCase {
  std::vector<float> z;
  std::vector<float> expected;  // z of the step running in seconds 0, 1, 2, ...
};

// The start index is 2 modulo the step count: 3 steps start at index 2, 2 steps at 0, 1 step at 0
// and 4 steps at 2.
TEST_F(CircleRotation, StepsRunFromStepTwoModCountThenInOrder) {
  const std::vector<OrderCase> cases = {
      {{10, 40, 90}, {90, 10, 40, 90, 10}},  // A, B, C: C, A, B, C, A
      {{10, 40}, {10, 40, 10, 40}},          // A, B: A, B, A, B
      {{30}, {30, 30, 30}},                  // a single step repeats
      {{10, 20, 40, 80}, {40, 80, 10, 20}},  // four steps start at the third
  };
  for (const OrderCase& oc : cases) {
    json steps = json::array();
    for (float z : oc.z) steps.push_back(Step(1, z));
    Circle* c = MakeTarget({{"totalKnife", 3}, {"levelHardConfig", {{{"rotationConfig", steps}}}}});
    double now = 0;
    for (size_t k = 0; k < oc.expected.size(); ++k) {
      // The window from 0.3 to 0.7 s keeps clear of the change of step at each whole second. At 90
      // degrees per second it should show 0.4 x 90 = 36 degrees.
      const float turned = TurnBetween(c, k + 0.3, k + 0.7, now);
      EXPECT_NEAR(turned, 0.4f * oc.expected[k], 1.0f) << "second " << k << " of a " << oc.z.size() << "-step programme";
    }
    // The next programme needs a fresh target, since its seconds are counted from the target's own
    // start.
    engine::Destroy(c->gameObject());
    h.Step();
  }
}

TEST_F(CircleRotation, QuarterTurnInOneSecondThenHoldsWhereItEnded) {
  // Two steps start at index 0, so the order is turn, hold, turn. At 2.5 s the second turn is half
  // done: 90 + 45 = 135.
  Circle* c = MakeTarget({{"totalKnife", 3}, {"levelHardConfig", {{{"rotationConfig", {Step(1, 90), Step(1, 0)}}}}}});
  h.StepSeconds(1.0);
  EXPECT_NEAR(Angle(c), 90, 2.0f);
  h.StepSeconds(0.5);
  EXPECT_NEAR(Angle(c), 90, 0.01f) << "z = 0 holds still";
  h.StepSeconds(1.0);  // the quarter turn again, from where the hold left it
  EXPECT_NEAR(std::fmod(Angle(c), 360.0f), 135, 3.0f);
}

TEST_F(CircleRotation, EmptyProgrammeLeavesTheTargetStill) {
  // A start index of 2 modulo 0 does not exist, so an empty list has to be caught before a step is
  // chosen.
  Circle* c = MakeTarget({{"totalKnife", 3}, {"levelHardConfig", {{{"rotationConfig", json::array()}}}}});
  h.StepSeconds(1.0);
  EXPECT_EQ(Angle(c), 0);
}

TEST_F(CircleRotation, EasedStepLandsOnItsAngle) {
  json eased = {{"time", 1}, {"z", -180}, {"curve", {{0, 0, 0, 0}, {1, 1, 0, 0}}}};
  Circle* c = MakeTarget({{"totalKnife", 3}, {"levelHardConfig", {{{"rotationConfig", {eased}}}}}});
  h.StepSeconds(0.25);
  const float early = Angle(c);
  // The run is now at 1.05 s, just past the end of the step. The single step has begun again, but
  // its slow start adds very little, which the 12 degree tolerance covers.
  h.StepSeconds(0.8);
  // An ease-in-out covers well under a quarter of the way in the first quarter of the time (a linear
  // turn would be past -45 by now).
  EXPECT_GT(early, -45.0f * 0.8f);
  EXPECT_NEAR(Angle(c), 180, 12.0f) << "ends at -180, read back in 0..360";
}

class CircleKnives : public TargetWorld {};

TEST_F(CircleKnives, ThrownKnifeSticksTurnsWithTheTargetAndRecordsItsArc) {
  Circle* c = MakeTarget({{"totalKnife", 5}, {"levelHardConfig", {{{"rotationConfig", {Step(1, 90)}}}}}});
  Knife* k = Load();
  Throw(k);
  // StepUntil gives a value above 0 only when the condition came true; the assert stops the test
  // before it reads a knife that is still flying.
  ASSERT_GT(StepUntil([&] { return k->isHitted; }), 0) << "the knife never reached the wood";
  EXPECT_EQ(k->transform()->parent(), c->transform());
  ASSERT_EQ(c->hitedKnife.size(), 1u);
  EXPECT_EQ(c->hitedKnife[0].Get(), k);
  ASSERT_EQ(c->regionList.size(), 1u);
  // The arc is taken from the local position, in the target's own frame, so it stays valid however
  // far the target turns later.
  EXPECT_EQ(c->regionList[0].ag, Circle::RimAngleOf(k->transform()->localPosition));
  EXPECT_EQ(c->regionList[0].type, ItemType::Knife);

  const engine::Vec2 centre = c->transform()->position();
  const engine::Vec2 before = k->transform()->position() - centre;
  h.StepSeconds(0.5);
  // The centre is subtracted again, so a shift of the target itself would not count as movement of
  // the knife.
  const engine::Vec2 after = k->transform()->position() - c->transform()->position();
  EXPECT_NEAR(after.Length(), before.Length(), 2.0f) << "it stays in the wood";
  const float turned = std::atan2(after.y, after.x) * engine::kRad2Deg - std::atan2(before.y, before.x) * engine::kRad2Deg;
  // atan2 jumps at 180 degrees, so the difference can come out as -315 instead of 45; adding 360
  // and taking the remainder gives 45 either way. Half a second at 90 degrees per second is that
  // 45.
  EXPECT_NEAR(std::fmod(turned + 360.0f, 360.0f), 45, 4.0f) << "it turns with the target";
  // A stuck knife must be kinematic, or physics would pull it away from its parent's motion.
  EXPECT_TRUE(k->rb->isKinematic());
  EXPECT_EQ(launch->transform()->childCount(), 0) << "the launch point is free for the next knife";
}

TEST_F(CircleKnives, RimAngleOfTheBottomBeforeAndAfterAQuarterTurn) {
  Circle* c = MakeTarget({{"totalKnife", 5}});
  Knife* k1 = Load();
  Throw(k1);
  ASSERT_GT(StepUntil([&] { return k1->isHitted; }), 0);
  EXPECT_EQ(c->regionList.back().ag, 90) << "below an unrotated target";

  // The world's bottom point (0, -154), seen from a target turned by 90, is the local point (-154,
  // 0), which is rim angle 180.
  c->transform()->localRotation = 90;  // a quarter turn counter-clockwise
  Knife* k2 = Load();
  Throw(k2);
  ASSERT_GT(StepUntil([&] { return k2->isHitted; }), 0);
  EXPECT_TRUE(k2->transform()->parent() == c->transform());
  bool found180 = false;
  for (const RegionItem& r : c->regionList) found180 |= r.ag == 180;
  EXPECT_TRUE(found180) << "the bottom of a target turned a quarter turn is rim angle 180";
}

// Angle table of the rule: 360 minus the counter-clockwise polar angle, whole degrees.
TEST(CircleRimAngle, PointsAroundTheRim) {
  struct Case {
    engine::Vec2 p;
    int angle;
  };
  // The rightmost point has polar angle 0 and gives 360, while (154, -1) at about 359.6 leaves 0.4
  // and rounds to 0. So 0 and 360 are both possible results for nearly the same place.
  const Case cases[] = {
      {{0, -154}, 90},  {{-154, 0}, 180}, {{0, 154}, 270},   {{154, 0}, 360},   {{154, -1}, 0},
      {{100, -100}, 45}, {{-100, -100}, 135}, {{-100, 100}, 225}, {{100, 100}, 315}, {{154, -0.0f}, 360},
      {{150, -40}, 15},  // atan 14.93 rounds to 15
      {{-0.0f, 154}, 270}, {{-0.0f, -154}, 90},  // the vertical axis with a negative zero
  };
  for (const Case& k : cases) EXPECT_EQ(Circle::RimAngleOf(k.p), k.angle) << k.p.x << "," << k.p.y;
}

// Knives 1 to 3 stick, with a 30 degree turn after the first two. The target is left still once,
// so the fourth strikes the third and is lost. Turning then resumes and throws 5 to 8 bring the
// sticks to seven.
TEST_F(CircleKnives, SevenKnivesMustStickEvenWithAKnifeLostInBetween) {
  Circle* c = MakeTarget({{"totalKnife", 7}});  // a still target: the test turns it between throws
  int sticks = 0;
  int lost = 0;
  // The limit of 12 throws ends the loop if knives keep getting lost.
  for (int throwNo = 0; sticks < 7 && throwNo < 12; ++throwNo) {
    ASSERT_LT(gm->totalSpawnKnife, c->totalKnife) << "the supply must still have a knife";
    Knife* k = Load();
    Throw(k);
    ASSERT_GT(StepUntil([&] { return k->isHitted; }), 0);
    // The parent tells the outcome: a stuck knife hangs under the target, a lost one under the
    // rubbish object. isHitted is set in both cases.
    if (k->transform()->parent() == c->transform()) {
      ++sticks;
    } else {
      ++lost;
      EXPECT_EQ(k->transform()->parent(), rubbish->transform());
    }
    EXPECT_EQ(c->hitedKnife.size(), static_cast<size_t>(sticks));
    // Turn between throws, except once after the third stick, so the next knife strikes it.
    if (!(sticks == 3 && lost == 0)) c->transform()->localRotation += 30;
    if (sticks < 7) {
      // A few frames give a burst that came too early time to show.
      h.Step(3);
      EXPECT_TRUE(c->GetComponent<engine::SpriteRenderer>()->enabled()) << "no burst before the seventh stick";
    }
  }
  EXPECT_EQ(sticks, 7);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(c->deadKnifes, 1);
  EXPECT_EQ(GameManager::CurrentLife(), 2);
  // The spawn count is what the supply is measured by, so a lost knife has to lower it; otherwise
  // the seventh stick could never happen.
  EXPECT_EQ(gm->totalSpawnKnife, 7) << "eight knives loaded, one given back";
  h.Step(3);
  EXPECT_FALSE(c->GetComponent<engine::SpriteRenderer>()->enabled()) << "the seventh stick bursts the target";
}

TEST_F(CircleKnives, KnifeOnKnifeCostsALifeSpinsAwayAndRedrawsTheCounter) {
  Circle* c = MakeTarget({{"totalKnife", 7}});
  ASSERT_EQ(counter->iconList.size(), 7u);
  for (int i = 0; i < 3; ++i) {
    Knife* k = Load();
    Throw(k);
    ASSERT_GT(StepUntil([&] { return k->isHitted; }), 0);
    // No turn after the third knife, so the fourth comes up at the same rim place and meets it.
    if (i < 2) c->transform()->localRotation += 40;
  }
  EXPECT_EQ(Dimmed(), 3) << "three throws dim the first three icons";
  Knife* k = Load();
  Throw(k);
  // The counter dims for the knife in flight, before its fate is known; only the strike gives the
  // icon back.
  EXPECT_EQ(Dimmed(), 4);
  ASSERT_GT(StepUntil([&] { return k->isHitted; }), 0);
  EXPECT_EQ(k->transform()->parent(), rubbish->transform());
  EXPECT_EQ(GameManager::CurrentLife(), 2);
  EXPECT_FALSE(GameManager::isGameOver);
  EXPECT_EQ(gm->totalSpawnKnife, 3);
  EXPECT_EQ(Dimmed(), 3) << "the lost knife is back in the supply";
  EXPECT_FALSE(k->rb->isKinematic());
  // The absolute value leaves the direction of the spin open.
  EXPECT_GE(std::fabs(k->rb->angularVelocity()), 20 * 25 - 1.0f) << "it spins away";
  EXPECT_LT(k->rb->velocity().y, 0) << "downwards";
  // A reference is needed because the knife is destroyed during the steps below, after which k
  // must not be used.
  engine::Ref<engine::GameObject> gone(k->gameObject());
  h.StepSeconds(2.2);
  EXPECT_FALSE(gone) << "faded out and destroyed";
}

TEST_F(CircleKnives, KnifeOnKnifeWithTheLastLifeFailsTheAttempt) {
  Circle* c = MakeTarget({{"totalKnife", 5}});
  // With one life left the strike ends the attempt instead of returning the knife, so the spawn
  // count stays at 2 and deadKnifes at 0.
  GameManager::SetCurrentLife(1);
  Knife* k1 = Load();
  Throw(k1);
  ASSERT_GT(StepUntil([&] { return k1->isHitted; }), 0);
  Knife* k2 = Load();
  Throw(k2);
  ASSERT_GT(StepUntil([&] { return k2->isHitted; }), 0);
  EXPECT_TRUE(GameManager::isGameOver);
  EXPECT_EQ(c->deadKnifes, 0) << "the attempt ended: nothing given back";
  EXPECT_EQ(gm->totalSpawnKnife, 2);
  Knife* k3 = Load();
  // Loading still works after the failure; it is the throw that must refuse, leaving isFire false.
  k3->ThrowKnife();
  EXPECT_FALSE(k3->isFire) << "no throw once the attempt failed";
}

TEST_F(CircleKnives, StuckBeforePlayKnivesSitOnTheRimPointingInAndAreStruck) {
  // The angles are read the opposite way to RimAngleOf: 90 becomes the local point (0, -154) at
  // the bottom and 270 becomes (0, 154) at the top.
  Circle* c = MakeTarget({{"totalKnife", 5}, {"levelKnifeConfig", {{{"KnifeAngles", {90, 270}}}}}});
  std::vector<Knife*> stuck;
  for (engine::Transform* ch : c->transform()->children())
    if (Knife* k = ch->gameObject()->GetComponent<Knife>()) stuck.push_back(k);
  ASSERT_EQ(stuck.size(), 2u);
  EXPECT_TRUE(c->hitedKnife.empty()) << "they go with the target, not in hitedKnife";
  EXPECT_NEAR(stuck[0]->transform()->localPosition.y, -154, 0.01f);
  EXPECT_NEAR(stuck[0]->transform()->localRotation, 0, 0.01f) << "tip up into the wood from below";
  EXPECT_NEAR(stuck[1]->transform()->localPosition.y, 154, 0.01f);
  EXPECT_NEAR(stuck[0]->transform()->localScale.x, 0.68f, 1e-5f);
  // These knives do get arcs in regionList, although they are left out of hitedKnife, so the two
  // lists need not have the same length.
  ASSERT_EQ(c->regionList.size(), 2u);
  EXPECT_EQ(c->regionList[0].ag, 90);
  EXPECT_EQ(c->regionList[1].ag, 270);
  // The first thrown knife meets the one at the bottom.
  Knife* k = Load();
  Throw(k);
  ASSERT_GT(StepUntil([&] { return k->isHitted; }), 0);
  // A thrown knife loses to a knife placed before play just as it does to a thrown one.
  EXPECT_EQ(GameManager::CurrentLife(), 2);
  EXPECT_EQ(k->transform()->parent(), rubbish->transform());
}

class CircleBurst : public TargetWorld {};

TEST_F(CircleBurst, LastKnifeBurstsTheTargetAndThrowsEverythingOff) {
  // One knife placed at the top and two thrown from below: the burst has to release both sorts,
  // and the placed one does not count towards totalKnife.
  Circle* c = MakeTarget({{"totalKnife", 2}, {"levelKnifeConfig", {{{"KnifeAngles", {270}}}}}});
  Knife* k1 = Load();
  Throw(k1);
  ASSERT_GT(StepUntil([&] { return k1->isHitted; }), 0);
  // Without this turn the second knife would strike the first and be lost, and the target would
  // never burst.
  c->transform()->localRotation += 40;
  Knife* k2 = Load();
  Throw(k2);
  ASSERT_GT(StepUntil([&] { return k2->isHitted; }), 0);
  h.Step(3);
  EXPECT_FALSE(c->GetComponent<engine::SpriteRenderer>()->enabled());
  EXPECT_FALSE(c->GetComponent<engine::CircleCollider2D>()->enabled());
  const float rot = Angle(c);
  for (engine::Transform* ch : c->transform()->children()) {
    // The target may have other children; only those tagged as knives are checked for being let
    // go.
    if (!ch->gameObject()->CompareTag("Knife")) continue;
    auto* rb = ch->gameObject()->GetComponent<engine::Rigidbody2D>();
    // Each knife was held kinematic while stuck; it must become dynamic again, or gravity could
    // not make it fall.
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_FLOAT_EQ(rb->gravityScale(), 2.5f);
    EXPECT_EQ(ch->gameObject()->GetComponent<engine::SpriteRenderer>()->sortingOrder, 11);
  }
  h.StepSeconds(0.5);
  EXPECT_EQ(Angle(c), rot) << "the rotation stopped";
}

TEST_F(CircleBurst, BluePlatOnStagesFiveToNineOfEachTenPlainForBosses) {
  struct Case {
    int stage;
    bool boss;
    const char* expected;
  };
  const Case cases[] = {{1, false, "Plain"}, {4, false, "Plain"}, {5, false, "Blue"},
                        {9, false, "Blue"},  {10, false, "Plain"}, {5, true, "Plain"}};
  // Makes the level long enough to contain stage 10, which the table uses.
  levels[0].totalStage = 12;
  for (const Case& k : cases) {
    GameManager::SetStage(k.stage);
    Circle* c = MakeTarget({{"totalKnife", 1}, {"isBoss", k.boss},
                            {"WoodSplatParticle", {{"template", "WoodSplatParticle"}}},
                            {"BlueWoodSplatParticle", {{"template", "BlueWoodSplatParticle"}}}});
    // Started by hand, without any throws. The splats are counted before any step, so they must be
    // made in the coroutine's first stretch, before it first waits.
    c->StartCoroutine(c->RelaseAllKnife());
    int plain = 0, blue = 0;
    for (engine::Transform* root : h.world->SceneRoot()->children()) {
      // Each comparison adds 1 or 0, and both kinds are counted, so a target that made both splats
      // would fail too.
      plain += root->gameObject()->name() == "WoodSplatParticle";
      blue += root->gameObject()->name() == "BlueWoodSplatParticle";
    }
    EXPECT_EQ(plain, std::string(k.expected) == "Plain" ? 1 : 0) << "stage " << k.stage;
    EXPECT_EQ(blue, std::string(k.expected) == "Blue" ? 1 : 0) << "stage " << k.stage;
    // Removes the splats of this case, or the next one would count them as its own.
    for (engine::Transform* root : h.world->SceneRoot()->children())
      if (root->gameObject()->name().find("Splat") != std::string::npos) engine::Destroy(root->gameObject());
    engine::Destroy(c->gameObject());
    h.Step();
  }
}

TEST_F(CircleBurst, LastEnergyLocksTheDoorOnANormalStage) {
  // One unit of energy is the last, and the lock is opened first so that only the burst can have
  // closed it.
  GameManager::SetPlayerPower(1);
  Circle* c = MakeTarget({{"totalKnife", 1}});
  gm->spDoorLock = false;
  c->StartCoroutine(c->RelaseAllKnife());
  EXPECT_TRUE(gm->spDoorLock);
}

class CircleBoss : public TargetWorld {};

TEST_F(CircleBoss, BossTakesItsDifficultyFromTheLevelSource) {
  // The list starts at level 2, so level 5 takes index 3, the L05 source.
  gm->pre10BossConfigs = {"BossCfg_L02", "BossCfg_L03", "BossCfg_L04", "BossCfg_L05",
                          "BossCfg_L06", "BossCfg_L07", "BossCfg_L08"};
  GameManager::SetLevel(5);
  GameManager::SetStage(5);
  Circle* c = MakeTarget({{"totalKnife", 2}, {"isBoss", true}});
  // The source's own numbers, straight from its content.
  const json& src = engine::Content::Json("templates/BossCfg_L05.json");
  // Stays null if the source has no Circle component, which the assert below turns into a clear
  // failure instead of an exception on the reads.
  json srcCircle;
  for (const json& comp : src["components"])
    if (comp["type"] == "Circle") srcCircle = comp;
  ASSERT_TRUE(srcCircle.is_object());
  const int srcKnives = srcCircle["totalKnife"].get<int>();
  const size_t srcProgrammes = srcCircle["levelHardConfig"].size();
  EXPECT_EQ(c->totalKnife, srcKnives);
  // The template's own supply is 2. If the source also had 2, the check above would pass without
  // any copying, so the values must differ.
  EXPECT_NE(c->totalKnife, 2);
  EXPECT_EQ(c->levelHardConfig.size(), srcProgrammes);
  // Copying the difficulty is not enough: the running programme has to be chosen after the copy,
  // from the copied list.
  EXPECT_FALSE(c->randomRotation.empty()) << "the copied programme runs";
  EXPECT_EQ(counter->iconList.size(), static_cast<size_t>(srcKnives)) << "the counter shows the copied supply";
}

TEST_F(CircleBoss, TutorialBossKeepsItsOwnAndAnIndexPastTheSourcesKeepsTheTemplates) {
  GameManager::SetLevel(5);
  // Same level as the boss that copies, but isGuide keeps the template's own supply of 2.
  Circle* guide = MakeTarget({{"totalKnife", 2}, {"isBoss", true}, {"isGuide", true}});
  EXPECT_EQ(guide->totalKnife, 2);
  engine::Destroy(guide->gameObject());
  h.Step();
  GameManager::SetLevel(9);  // no bands: index 1, past an empty BossConfigPrefabs
  Circle* late = MakeTarget({{"totalKnife", 3}, {"isBoss", true}});
  // With no source at that index the target must fall back to its own numbers and not read past
  // the end of the list.
  EXPECT_EQ(late->totalKnife, 3);
}

}  // namespace

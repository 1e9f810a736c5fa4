// ParticleSystem: how many particles come out (bursts, rate, loops, the cap), how long they live, where
// they go (world space, gravity), that a seeded run repeats exactly, and one-shot effects removing
// themselves.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

// Builds a one-object scene holding a ParticleSystem from the given JSON fields. The tests advance
// time through the harness h and compare particle counts and positions with values worked out from
// those fields.
class SceneParticles : public UiWorld {
 protected:
  // Takes the fields by value so the type can be added. The returned pointer belongs to the object
  // and is gone once that object is destroyed.
  ParticleSystem* Make(json fields, Vec2 pos = {0, 0}) {
    fields["type"] = "ParticleSystem";
    GameObject* go = Build({{"name", "Fx"}, {"transform", {{"pos", {pos.x, pos.y}}}}, {"components", {fields}}});
    return go->GetComponent<ParticleSystem>();
  }
};

}  // namespace

TEST_F(SceneParticles, EmitsItsBurstsAndRateThenEveryParticleDiesAfterItsLifetime) {
  auto* ps = Make({{"bursts", {{{"time", 0}, {"count", 12}}, {{"time", 0.5}, {"count", 5}}}},
                   {"emissionRate", 30},
                   {"duration", 1},
                   {"startLifetime", 0.8},
                   {"startSpeed", {100, 200}}});
  EXPECT_EQ(ps->particleCount(), 0) << "plays on its first frame";
  h.Step();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);
  h.StepSeconds(0.25);  // 15 more from the rate
  // The rate gives 30 * 0.25 = 7.5 particles on top of the 12 from the first burst; the tolerance
  // covers the fraction.
  EXPECT_NEAR(ps->particleCount(), 12 + 8, 1);
  h.StepSeconds(0.3);  // past 0.5 s: the second burst
  // The first burst died at 0.8 s of age; nothing else has yet.
  h.StepSeconds(0.3);  // 0.85 s in
  // At 0.85 s the rate has produced about 25, of which the one or two born before 0.05 s have died
  // along with the first burst. The second burst adds 5.
  EXPECT_NEAR(ps->particleCount(), 5 + 25, 2) << "the first burst is gone, the rest live";
  h.StepSeconds(0.2);  // 1.05 s: emission over
  EXPECT_FALSE(ps->isPlaying());
  h.StepSeconds(0.8);
  EXPECT_EQ(ps->particleCount(), 0) << "all dead 0.8 s after the last came out";
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(SceneParticles, LoopsRepeatTheirBurstsAndTheCapHolds) {
  // A lifetime of 10 s outlasts the test, so no deaths blur the counts: 10, then 20, then a third
  // burst with room for only 5.
  auto* ps = Make({{"looping", true}, {"duration", 0.5}, {"bursts", {{{"time", 0}, {"count", 10}}}}, {"startLifetime", 10},
                   {"maxParticles", 25}});
  h.Step();
  EXPECT_EQ(ps->particleCount(), 10);
  h.StepSeconds(0.5);
  EXPECT_EQ(ps->particleCount(), 20);
  h.StepSeconds(0.5);
  EXPECT_EQ(ps->particleCount(), 25) << "never more than maxParticles";
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 25);
  // Clear also stops the system; otherwise a looping one would go on to its next burst.
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(SceneParticles, ParticlesStayWhereTheyWereBornAndFall) {
  auto* ps = Make({{"playOnAwake", false}, {"startSpeed", 0}, {"gravity", {0, -100}}, {"startLifetime", 5}}, {50, 60});
  ps->Emit(3);
  ps->transform()->localPosition = {500, 500};  // the emitter moves away
  h.StepSeconds(1);
  ASSERT_EQ(ps->particleCount(), 3);
  for (const auto& p : ps->particles()) {
    EXPECT_NEAR(p.pos.x, 50, 1e-3);
    EXPECT_NEAR(p.vel.y, -100, 1) << "a second of gravity";
    // Falling from rest for 1 s at 100 covers about 50 units, from 60 down to 10. Asking for less
    // than 20 leaves room for the error of stepping.
    EXPECT_LT(p.pos.y, 60 - 40);
  }
  EXPECT_FALSE(ps->isPlaying()) << "Emit does not start playing";
}

TEST(SceneParticlesSeeded, ASeededRunRepeatsExactly) {
  auto run = [] {
    test::Harness h;
    // The content root is global, so each run restores it before returning.
    std::string prev = Content::Root();
    Content::SetRoot(FixtureRoot());
    auto* go = Content::BuildNode({{"name", "Fx"},
                                   {"components",
                                    {{{"type", "ParticleSystem"}, {"bursts", {{{"time", 0}, {"count", 8}}}},
                                      {"startSpeed", {50, 500}}, {"spread", 90}, {"shapeRadius", 20}}}}},
                                  nullptr, "inline");
    h.Step(5);
    std::vector<float> out;
    // Positions are stored as x, y pairs: 8 particles give the 16 floats checked below, and the
    // even indices hold x.
    for (const auto& p : go->GetComponent<ParticleSystem>()->particles()) out.insert(out.end(), {p.pos.x, p.pos.y});
    Content::SetRoot(prev);
    return out;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), 16u);
  EXPECT_EQ(a, b);
  bool spread = false;
  for (size_t i = 2; i < a.size(); i += 2) spread |= a[i] != a[0];
  EXPECT_TRUE(spread) << "the particles did not all take one path";
}

TEST_F(SceneParticles, PlayOnAwakeDoesNotDoubleAnExplicitPlayAndOneShotsRemoveThemselves) {
  auto* ps = Make({{"bursts", {{{"time", 0}, {"count", 4}}}}, {"startLifetime", 0.5}, {"destroyWhenDone", true}});
  // Play comes before the first frame, where playing on awake would start the system as well. Two
  // starts would give 8 particles instead of 4.
  ps->Play();  // the usual: made from a template, placed, played
  h.Step();
  EXPECT_EQ(ps->particleCount(), 4);
  h.StepSeconds(1.5);
  // The object is looked up by name because ps is dangling once the effect has removed itself.
  EXPECT_EQ(Find("Fx"), nullptr) << "stopped and empty: gone";
}

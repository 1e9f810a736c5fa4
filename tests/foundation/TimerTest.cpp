// Timer.Schedule (scaled time, bound to its component) and BaseSingleton (one instance, scene-placed
// first, shared persistent holder, none after destruction, fresh in a new World).
#include "foundation/Timer.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "harness/Harness.h"
#include "foundation/BaseSingleton.h"

namespace {

// Has no behaviour of its own; it only gives Timer a component to bind to.
struct Driver : engine::Component {};

class TimerTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
  // Must stay below h: members are initialised in declaration order, so the harness exists before
  // this object is created.
  Driver* driver = engine::GameObject::Create("Guide")->AddComponent<Driver>();
};

// The paused second counts for nothing, so the delay begins to run only at scale 1: 0.05 s is
// short of 0.1 s and 0.15 s is past it.
TEST_F(TimerTest, FiresOnceAfterTheDelayInScaledTime) {
  int ran = 0;
  engine::Time::setTimeScale(0);
  Timer::Schedule(driver, 0.1f, [&] { ++ran; });
  EXPECT_EQ(Timer::behaviour.Get(), driver);
  h.StepSeconds(1);
  EXPECT_EQ(ran, 0);  // paused
  engine::Time::setTimeScale(1);
  h.StepSeconds(0.05);
  EXPECT_EQ(ran, 0);
  h.StepSeconds(0.1);
  EXPECT_EQ(ran, 1);
  h.StepSeconds(1);
  EXPECT_EQ(ran, 1);
}

// One second is twice the delay, so a timer that outlived its component would have fired. The
// static behaviour, which pointed at the driver after scheduling, must then read as empty.
TEST_F(TimerTest, NeverFiresWhenItsComponentGoesFirst) {
  int ran = 0;
  Timer::Schedule(driver, 0.5f, [&] { ++ran; });
  engine::Destroy(driver->gameObject());
  h.StepSeconds(1);
  EXPECT_EQ(ran, 0);
  EXPECT_FALSE(Timer::behaviour);
}

// Each test uses its own singleton type: the static state is per type.
struct PlacedSingleton : BaseSingleton<PlacedSingleton> {};
struct MadeSingleton : BaseSingleton<MadeSingleton> {
  int setups = 0;
  // Counts calls, so a test can tell whether Instance() ran it and whether the object kept its
  // state.
  void Setup() override { ++setups; }
};
struct OtherSingleton : BaseSingleton<OtherSingleton> {};
struct DyingSingleton : BaseSingleton<DyingSingleton> {};

// Looks only at direct children of the two roots; objects nested deeper are not counted. Each name
// comparison adds 0 or 1.
size_t CountOf(engine::World& w, const std::string& name) {
  size_t n = 0;
  for (engine::Transform* root : {w.SceneRoot(), w.PersistentRoot()})
    for (engine::Transform* t : root->children()) n += t->gameObject()->name() == name;
  return n;
}

TEST(BaseSingletonTest, TakesTheComponentAlreadyInTheScene) {
  engine::test::Harness h;
  PlacedSingleton* placed = engine::GameObject::Create("Services")->AddComponent<PlacedSingleton>();
  EXPECT_EQ(PlacedSingleton::Instance(), placed);
  EXPECT_EQ(PlacedSingleton::Instance(), placed);
  std::vector<PlacedSingleton*> all;
  // Both roots are searched because an instance made by Instance() would sit under the persistent
  // one, not beside the placed component.
  for (engine::Transform* root : {h.world->SceneRoot(), h.world->PersistentRoot()})
    for (engine::Transform* t : root->children()) t->gameObject()->GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 1u);  // no second instance made
}

TEST(BaseSingletonTest, MadeOnOneSharedPersistentHolder) {
  engine::test::Harness h;
  MadeSingleton* made = MadeSingleton::Instance();
  ASSERT_NE(made, nullptr);
  OtherSingleton* other = OtherSingleton::Instance();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "GlobalSingleton");
  EXPECT_EQ(made->gameObject(), other->gameObject());
  EXPECT_EQ(CountOf(*h.world, "GlobalSingleton"), 1u);
  EXPECT_EQ(made->setups, 0);  // Setup is the starter's call
  made->Setup();
  h.world->ClearScene();  // a scene change keeps the holder
  h.Step();
  EXPECT_EQ(MadeSingleton::Instance(), made);
  // A count still at 1 shows that the state survived too, since a newly made object would start at
  // 0.
  EXPECT_EQ(MadeSingleton::Instance()->setups, 1);
}

TEST(BaseSingletonTest, NoneAfterDestructionUntilANewWorld) {
  {
    engine::test::Harness h;
    DyingSingleton* s = DyingSingleton::Instance();
    ASSERT_NE(s, nullptr);
    engine::Destroy(s);
    // Destroy takes effect at the end of a frame, so the checks need this step.
    h.Step();
    EXPECT_TRUE(DyingSingleton::isQuit);
    EXPECT_EQ(DyingSingleton::Instance(), nullptr);
    // Asked again to show that the first refused call did not create an instance for the next one
    // to find.
    EXPECT_EQ(DyingSingleton::Instance(), nullptr);
  }
  // The first harness has left its scope by now. isQuit is static and outlives it, so the new
  // World must be what lets Instance() make an object again.
  engine::test::Harness next;  // a new run of the game
  DyingSingleton* fresh = DyingSingleton::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(DyingSingleton::isQuit);
}

TEST(BaseSingletonTest, AStrayDuplicateGoingAwayKeepsTheSingleton) {
  engine::test::Harness h;
  // Taken before the stray exists; otherwise Instance() could pick up the stray as the component
  // already in the scene. Destroying the duplicate must neither clear the stored instance nor mark
  // the type as quit.
  OtherSingleton* s = OtherSingleton::Instance();
  OtherSingleton* stray = engine::GameObject::Create("Stray")->AddComponent<OtherSingleton>();
  engine::Destroy(stray->gameObject());
  h.Step();
  EXPECT_EQ(OtherSingleton::Instance(), s);
}

}  // namespace

// Routines (coroutines) and named delayed calls.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

// Checks routines and named delayed calls owned by a component: when they first run, what wakes
// them and what ends them. Runner's routines push a word into steps around their waits, so the
// vector shows how far each one got. The Routines fixture makes a fresh Runner for each test,
// which starts routines on it, moves time with the Harness and compares steps. The Invoke tests
// count calls in local variables instead.
struct Runner : Component {
  std::vector<std::string> steps;
  bool flag = false;

  Routine Scaled(double t) {
    steps.push_back("begin");
    co_await Seconds(t);
    steps.push_back("scaled");
  }
  Routine Real(double t) {
    co_await RealSeconds(t);
    steps.push_back("real");
  }
  Routine WaitFlag() {
    co_await Until([this] { return flag; });
    steps.push_back("flag");
  }
  Routine Inner() {
    steps.push_back("inner-begin");
    co_await Seconds(0.2);
    steps.push_back("inner-end");
  }
  Routine Outer() {
    co_await Inner();
    steps.push_back("outer-after");
  }
  Routine Frames() {
    for (int i = 0; i < 3; ++i) {
      steps.push_back("frame");
      co_await NextFrame();
    }
  }
  Routine StopsItself() {
    steps.push_back("before-stop");
    // Called from inside the running routine: the body still runs on to the next co_await, but is
    // not resumed from there.
    StopAllCoroutines();
    co_await NextFrame();
    steps.push_back("after-stop");  // never reached
  }
};

class Routines : public ::testing::Test {
 protected:
  test::Harness h;
  Runner* r = nullptr;
  // Runs after the Harness member is built, so there is a world to create the object in.
  void SetUp() override { r = GameObject::Create("runner")->AddComponent<Runner>(); }
};

TEST_F(Routines, FirstStepRunsAtOnceThenWaitsScaledTime) {
  r->StartCoroutine(r->Scaled(0.5));
  // Checked before any step: StartCoroutine itself runs the body up to its first co_await.
  EXPECT_EQ(r->steps, std::vector<std::string>{"begin"});
  h.StepSeconds(0.45);
  EXPECT_EQ(r->steps.size(), 1u);
  h.StepSeconds(0.1);
  EXPECT_EQ(r->steps.back(), "scaled");
}

TEST_F(Routines, ScaledWaitStopsWhilePausedRealWaitDoesNot) {
  r->StartCoroutine(r->Scaled(0.1));
  r->StartCoroutine(r->Real(0.1));
  // Stops scaled time with both waits pending, so one second of frames can finish only the real
  // one. The scaled wait keeps its full 0.1 s for after the pause.
  Time::setTimeScale(0);
  h.StepSeconds(1.0);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"begin", "real"}));
  Time::setTimeScale(1);
  h.StepSeconds(0.2);
  EXPECT_EQ(r->steps.back(), "scaled");
}

TEST_F(Routines, UntilResumesWhenTheConditionHolds) {
  r->StartCoroutine(r->WaitFlag());
  h.Step(5);
  EXPECT_TRUE(r->steps.empty());
  // Set between frames; the condition is looked at again in the next step, and one step is enough
  // to resume.
  r->flag = true;
  h.Step();
  EXPECT_EQ(r->steps, std::vector<std::string>{"flag"});
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  r->StartCoroutine(r->Outer());
  // The inner routine's first part already runs inside StartCoroutine, through the outer one's
  // co_await.
  EXPECT_EQ(r->steps, std::vector<std::string>{"inner-begin"});
  h.StepSeconds(0.25);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"inner-begin", "inner-end", "outer-after"}));
}

TEST_F(Routines, NextFrameStepsOncePerFrame) {
  r->StartCoroutine(r->Frames());
  h.Step();
  h.Step();
  // One push comes from StartCoroutine and one from each of the two steps. The three further steps
  // only let the loop end, so the count stays at 3.
  EXPECT_EQ(r->steps.size(), 3u);
  h.Step(3);
  EXPECT_EQ(r->steps.size(), 3u);
}

TEST_F(Routines, EndWithTheirOwnerAndWithStopAll) {
  r->StartCoroutine(r->Scaled(0.2));
  // Takes effect at the end of the next frame, while the 0.2 s wait is still pending.
  engine::Destroy(r->gameObject());
  h.StepSeconds(0.5);  // the frame memory is gone; a resumed routine would crash under ASan

  auto* r2 = GameObject::Create("r2")->AddComponent<Runner>();
  r2->StartCoroutine(r2->Scaled(0.1));
  r2->StartCoroutine(r2->Real(0.1));
  r2->StopAllCoroutines();
  h.StepSeconds(0.3);
  // Only the push made before the wait is there: Real records nothing until its wait is over.
  EXPECT_EQ(r2->steps, std::vector<std::string>{"begin"});

  r2->StartCoroutine(r2->StopsItself());
  // The first step would already resume the routine if the stop from inside had not held.
  h.Step(2);
  EXPECT_EQ(r2->steps.back(), "before-stop");
}

TEST_F(Routines, DeactivatingTheObjectEndsItsRoutines) {
  r->StartCoroutine(r->Scaled(0.1));
  r->gameObject()->SetActive(false);
  h.StepSeconds(0.2);
  // Activating again must not revive the routine. Its 0.1 s would have run out in either 0.2 s
  // stretch, so a surviving one would show up as "scaled".
  r->gameObject()->SetActive(true);
  h.StepSeconds(0.2);
  EXPECT_EQ(r->steps, std::vector<std::string>{"begin"});
}

TEST_F(Routines, StopCoroutineByIdStopsOnlyThatOne) {
  RoutineId a = r->StartCoroutine(r->Scaled(0.1));
  r->StartCoroutine(r->Real(0.1));
  r->StopCoroutine(a);
  h.StepSeconds(0.2);
  // "real" proves that the other routine, started by the same owner, was left alone.
  EXPECT_EQ(r->steps, (std::vector<std::string>{"begin", "real"}));
}

TEST_F(Routines, InvokeAndRepeatingCalls) {
  int once = 0, repeated = 0;
  r->Invoke("once", [&] { ++once; }, 0.5f);
  r->InvokeRepeating("tick", [&] { ++repeated; }, 0.1f, 0.25f);
  EXPECT_TRUE(r->IsInvoking("once"));
  h.StepSeconds(1.0);
  EXPECT_EQ(once, 1);
  // The next call would be due at 1.1 s, after the stretch ends.
  EXPECT_EQ(repeated, 4);  // 0.1, 0.35, 0.6, 0.85
  EXPECT_FALSE(r->IsInvoking("once"));
  // Without the cancel the second stretch would add calls at 1.1, 1.35, 1.6 and 1.85 s.
  r->CancelInvoke("tick");
  h.StepSeconds(1.0);
  EXPECT_EQ(repeated, 4);
}

TEST_F(Routines, InvokeStopsWithItsOwnerAndWhilePaused) {
  int calls = 0;
  r->Invoke("later", [&] { ++calls; }, 0.2f);
  // The delay counts scaled time, so after the pause the call is still pending when its owner is
  // destroyed.
  Time::setTimeScale(0);
  h.StepSeconds(1.0);
  EXPECT_EQ(calls, 0);
  Time::setTimeScale(1);
  engine::Destroy(r->gameObject());
  h.StepSeconds(1.0);
  EXPECT_EQ(calls, 0);
}

}  // namespace

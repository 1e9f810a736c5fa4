// Tap listener: the single-tap debounce (0.3 s) and the double-tap window (0.2 s), fed tap times directly
// as a table, and end to end through the event system.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "shell/ShellTestKit.h"
#include "ui/UClickListener.h"

using namespace shelltest;

namespace {

// One row of the table: the taps are fed in order to a fresh listener, then both counts are
// compared. The rows with withDouble set expect 0 clicks, because a listener with a double
// callback reports pairs instead of single taps.
struct TapCase {
  const char* what;
  bool withDouble;
  std::vector<float> taps;  // real-time seconds
  int clicks;
  int doubles;
};

class UClickListenerTest : public ShellWorld, public ::testing::WithParamInterface<TapCase> {};

TEST_P(UClickListenerTest, CountsTapsAsTheRulesSay) {
  const TapCase& c = GetParam();
  engine::GameObject* go = engine::GameObject::Create("Btn");
  // The 7 travels with the listener and has to come back in both callbacks, together with the
  // object that was tapped.
  UClickListener* l = UClickListener::Get(go, 7);
  int clicks = 0, doubles = 0;
  l->clickCallback = [&](engine::GameObject* who, int data) {
    EXPECT_EQ(who, go);
    EXPECT_EQ(data, 7);
    ++clicks;
  };
  // Set only when the row asks for it, since the mere presence of this callback changes how taps
  // are counted.
  if (c.withDouble)
    l->doubleCallback = [&](engine::GameObject* who, int data) {
      EXPECT_EQ(who, go);
      EXPECT_EQ(data, 7);
      ++doubles;
    };
  for (float t : c.taps) l->OnTap(t);
  EXPECT_EQ(clicks, c.clicks) << c.what;
  EXPECT_EQ(doubles, c.doubles) << c.what;
}

// The gap runs from the last tap that counted: with 1.0, 1.2, 1.35 the tap at 1.2 is dropped and
// 1.35 is measured against 1.0, so 0.35 s passes and two clicks result. In pair mode a completed
// pair is used up, so 1.3 after 1.0 and 1.15 is a new first tap. A second tap that comes too late
// becomes the first of the next pair: 1.3 misses 1.0 but pairs with 1.45.
INSTANTIATE_TEST_SUITE_P(
    Taps, UClickListenerTest,
    ::testing::Values(TapCase{"0.25 s apart: the second is debounced", false, {1.0f, 1.25f}, 1, 0},
                      TapCase{"0.35 s apart: both count", false, {1.0f, 1.35f}, 2, 0},
                      TapCase{"exactly 0.3 s apart: debounced", false, {1.0f, 1.3f}, 1, 0},
                      TapCase{"a debounced tap does not restart the gap", false, {1.0f, 1.2f, 1.35f}, 2, 0},
                      TapCase{"the very first tap counts", false, {0.1f}, 1, 0},
                      TapCase{"two taps 0.15 s apart: one double", true, {1.0f, 1.15f}, 0, 1},
                      TapCase{"a third tap 0.15 s later starts counting again", true, {1.0f, 1.15f, 1.3f}, 0, 1},
                      TapCase{"four quick taps: two doubles", true, {1.0f, 1.15f, 1.3f, 1.45f}, 0, 2},
                      TapCase{"a slow second tap starts a new pair", true, {1.0f, 1.3f, 1.45f}, 0, 1},
                      TapCase{"one tap alone: nothing", true, {1.0f}, 0, 0}));

class UClickListenerLive : public ShellWorld {};

TEST_F(UClickListenerLive, GetAddsOneListenerAndKeepsIt) {
  engine::GameObject* go = engine::GameObject::Create("Btn");
  UClickListener* a = UClickListener::Get(go);
  EXPECT_EQ(a->mData, -1);
  // Looked up through the component this time: it finds the listener already on the object and
  // overwrites its data, -1 becoming 3.
  UClickListener* b = UClickListener::Get(a, 3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->mData, 3);
  std::vector<UClickListener*> all;
  go->GetComponentsInChildren(all);
  EXPECT_EQ(all.size(), 1u);
}

TEST_F(UClickListenerLive, RealTapsThroughTheEventSystemAreDebouncedInRealTime) {
  InstallInput();
  h.StepSeconds(1);
  engine::GameObject* btn = Build(Ui("Canvas", {{{"type", "Canvas"}}},
                                     {Ui("Btn", {{{"type", "Image"}}}, json::array(), {{"size", {200, 200}}})}))
                                ->Find("Btn");
  int clicks = 0;
  UClickListener::Get(btn)->clickCallback = [&](engine::GameObject*, int) { ++clicks; };
  Tap({0, 0});
  Tap({0, 0});  // two frames later: debounced
  EXPECT_EQ(clicks, 1);
  // Were the gap measured in scaled time, the 0.4 s below would count as none and the third tap
  // would be dropped.
  engine::Time::setTimeScale(0);  // real time keeps counting in a paused game
  h.StepSeconds(0.4);
  Tap({0, 0});
  engine::Time::setTimeScale(1);
  EXPECT_EQ(clicks, 2);
}

}  // namespace

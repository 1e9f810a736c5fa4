// Single tweens on transforms, widgets and plain values: where they land and when their callbacks fire,
// and how time scale, loops, kills and the death of their object change that.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

using TweenTest = TweenFixture;

// ---------------------------------------------------------------- landing and callbacks

TEST_F(TweenTest, MoveLandsExactlyOnItsTargetAndCompletesOnce) {
  // Values for which start + (end - start) misses end by a rounding step: the landing must still be exact.
  Transform* t = MakeT("box", {7.3f, 1.7f});
  const Vec2 to{-0.9f, 0.2f};
  // Watch keeps a reference to this struct in each of its five callbacks, so the counters must
  // outlive the tween's last callback.
  Calls c;
  TweenRef tw = Watch(DOMove(t, to, 1.f), c);
  EXPECT_EQ(Tweens::Count(), 1);

  h.Step(30);  // the default OutQuad is three quarters of the way at half time
  EXPECT_NEAR(t->position().x, 7.3f + 0.75f * (-0.9f - 7.3f), 1e-3f);
  EXPECT_NEAR(t->position().y, 1.7f + 0.75f * (0.2f - 1.7f), 1e-3f);

  // Frame 59 of 60. OutQuad is 1/3600 short of its end here, which leaves about 0.002 in x: tiny,
  // yet enough to tell a tween still running from one that has landed.
  h.Step(29);
  EXPECT_EQ(c.complete, 0);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_NE(t->position(), to);

  // The comparison is now exact, not EXPECT_NEAR, so an end position computed by interpolation
  // rather than taken from the target would fail.
  h.Step();
  EXPECT_EQ(t->position(), to);
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.update, 60);
  EXPECT_EQ(c.step, 1);
  EXPECT_EQ(c.complete, 1);
  EXPECT_EQ(c.kill, 1);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_EQ(Tweens::Count(), 0);

  // A further second shows that a finished tween neither writes the position nor calls back again.
  h.Step(60);
  EXPECT_EQ(c.complete, 1);
  EXPECT_EQ(t->position(), to);
}

TEST_F(TweenTest, ADelayPostponesTheStartAndTheReadingOfTheStartValue) {
  Transform* t = MakeT("a");
  Calls c;
  Watch(DOLocalMoveX(t, 10, 1).SetDelay(0.5f).SetEase(Ease::Linear), c);
  // 29 frames are about 0.483 s, one frame short of the half-second delay.
  h.Step(29);
  EXPECT_EQ(c.start, 0);
  EXPECT_EQ(t->localPosition.x, 0);
  t->localPosition.x = 4;  // moved while the tween waits: it starts from here
  h.Step();
  EXPECT_EQ(c.start, 1);
  // Half of the one-second run from 4 to 10 gives 7. Had the start value been read when the tween
  // was made, it would run from 0 and stand at 5.
  h.Step(30);
  EXPECT_NEAR(t->localPosition.x, 7, 1e-3f);
  h.Step(30);
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_EQ(c.complete, 1);
}

// One row of the table below: `start` launches the tween or tweens, `read` picks the property to
// compare with `expected` once they are over.
struct FactoryCase {
  const char* what;
  std::function<void(Transform*)> start;  // on a child at local (1, 1) of a parent at (10, 5)
  std::function<Vec2(Transform*)> read;
  Vec2 expected;
};

TEST_F(TweenTest, EachFactoryWritesItsOwnProperty) {
  auto world = [](Transform* t) { return t->position(); };
  auto local = [](Transform* t) { return t->localPosition; };
  auto scale = [](Transform* t) { return t->localScale; };
  // The child starts at world (11, 6), its parent's (10, 5) plus its local (1, 1). That is where
  // the untouched axes come from: DOMoveX to 20 must leave y at 6, and DOMoveY to 0 must leave x
  // at 11. World (20, 8) is local (10, 3) under this parent.
  const FactoryCase cases[] = {
      {"DOMove reaches a world point", [](Transform* t) { DOMove(t, {20, 8}, 0.5f); }, world, {20, 8}},
      {"DOMove under a parent sets the matching local", [](Transform* t) { DOMove(t, {20, 8}, 0.5f); }, local,
       {10, 3}},
      {"DOLocalMove", [](Transform* t) { DOLocalMove(t, {3, 4}, 0.5f); }, world, {13, 9}},
      {"DOMoveX leaves y", [](Transform* t) { DOMoveX(t, 20, 0.5f); }, world, {20, 6}},
      {"DOMoveY leaves x", [](Transform* t) { DOMoveY(t, 0, 0.5f); }, world, {11, 0}},
      {"DOMoveX and DOMoveY together",
       [](Transform* t) {
         DOMoveX(t, 20, 0.5f);
         // This one ends at 0.3 s while the x tween writes on until 0.5 s. If DOMoveX wrote a
         // whole vector with the y it started from, it would undo the finished y move and the row
         // would fail.
         DOMoveY(t, 0, 0.3f).SetEase(Ease::InOutSine);
       },
       world, {20, 0}},
      {"DOLocalMoveX", [](Transform* t) { DOLocalMoveX(t, 3, 0.5f); }, local, {3, 1}},
      {"DOLocalMoveY", [](Transform* t) { DOLocalMoveY(t, -2, 0.5f); }, local, {1, -2}},
      {"relative DOLocalMove adds", [](Transform* t) { DOLocalMove(t, {2, 3}, 0.5f).SetRelative(); }, local,
       {3, 4}},
      {"uniform DOScale", [](Transform* t) { DOScale(t, 2.f, 0.5f); }, scale, {2, 2}},
      {"per-axis DOScale", [](Transform* t) { DOScale(t, Vec2{2, 0.5f}, 0.5f); }, scale, {2, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transform* parent = MakeT("parent", {10, 5});
    GameObject* child = GameObject::Create("child", parent);
    child->transform()->localPosition = {1, 1};
    c.start(child->transform());
    // The longest tween in the table takes 30 frames, so 40 leave room for all of them to end and
    // for the count below to reach zero.
    h.Step(40);
    const Vec2 got = c.read(child->transform());
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
    EXPECT_EQ(Tweens::Count(), 0);
    // Clears the scene so that the next row builds its own parent and child with no objects left
    // over from this one.
    h.world->ClearScene();
  }
}

TEST_F(TweenTest, UiMovesKeepTheAnchoredPositionSoLayoutDoesNotUndoThem) {
  GameObject* canvas = GameObject::Create("Canvas", nullptr, true);
  canvas->rectTransform()->sizeDelta = {720, 1280};
  // Makes a panel whose two anchors coincide, so it hangs from a single point of the canvas and
  // its anchored position is a plain offset from that point.
  auto panel = [&](Vec2 anchor) {
    RectTransform* rt = GameObject::Create("panel", canvas->transform(), true)->rectTransform();
    rt->anchorMin = rt->anchorMax = anchor;
    return rt;
  };
  RectTransform* a = panel({0.5f, 0.5f});
  RectTransform* b = panel({1, 1});  // anchored to the top-right corner
  RectTransform* c = panel({0, 0});
  DOAnchorPos(a, {100, -50}, 0.25f);
  // The canvas is 720 wide, so its right edge lies 360 from the centre line. Reaching local x 0
  // from an anchor on that edge needs an anchored x of -360.
  DOLocalMoveX(b, 0, 0.25f);  // from the corner to the canvas's centre line
  DOMove(c, {30, 40}, 0.25f);
  h.Step(20);
  EXPECT_EQ(a->anchoredPosition, Vec2(100, -50));
  EXPECT_NEAR(b->anchoredPosition.x, -360, 1e-3f);
  // Layout derives the local position from the anchors. A tween that had written only
  // localPosition would be thrown back to the corner here.
  b->ApplyLayout();
  EXPECT_NEAR(b->localPosition.x, 0, 1e-3f);
  EXPECT_NEAR(c->position().x, 30, 1e-3f);
  EXPECT_NEAR(c->position().y, 40, 1e-3f);
}

// One rotation, run for a second: `start` is the local angle before it, `z` the argument given to
// DOLocalRotate, `end` the exact angle it must leave behind.
struct RotationCase {
  const char* what;
  RotateMode mode;
  float start, z;
  float end, mid;  // linear ease: the angle at half time
};

TEST_F(TweenTest, RotationsTurnTheRightWayAndNeverWrap) {
  // Fast reduces the turn to the shorter way: 350 to 10 is -340, taken as +20, so it ends on 370,
  // and 10 to 350 becomes -20 and ends on -10. FastBeyond360 takes z as the end angle unreduced,
  // and LocalAxisAdd adds z to the start. Angles are left unwrapped, so 370 is not folded back to
  // 10.
  const RotationCase cases[] = {
      {"FastBeyond360 turns twice", RotateMode::FastBeyond360, 0, 720, 720, 360},
      {"Fast crosses 360 the short way", RotateMode::Fast, 350, 10, 370, 360},
      {"Fast goes back the short way", RotateMode::Fast, 10, 350, -10, 0},
      {"Fast to the same orientation holds still", RotateMode::Fast, 30, 390, 30, 30},
      {"LocalAxisAdd adds", RotateMode::LocalAxisAdd, 30, 90, 120, 75},
      {"the wheel: five turns less the slot", RotateMode::FastBeyond360, 0, 45 - 360 * 5, -1755, -877.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transform* t = MakeT("wheel");
    t->localRotation = c.start;
    DOLocalRotate(t, c.z, 1, c.mode).SetEase(Ease::Linear);
    h.Step(30);
    EXPECT_NEAR(t->localRotation, c.mid, 1e-2f);
    h.Step(30);
    // Compared exactly and without reducing modulo 360, since code that adds to localRotation
    // relies on the full angle.
    EXPECT_EQ(t->localRotation, c.end);
    h.world->ClearScene();
  }
}

TEST_F(TweenTest, WorldRotationUnderATurnedParent) {
  Transform* parent = MakeT("parent");
  parent->localRotation = 30;
  Transform* child = GameObject::Create("child", parent)->transform();
  // The target is a world angle. With the parent turned by 30, the child's local rotation has to
  // end at 90 - 30 = 60.
  DORotate(child, 90, 0.5f, RotateMode::FastBeyond360);
  h.Step(30);
  EXPECT_FLOAT_EQ(child->rotation(), 90);
  EXPECT_FLOAT_EQ(child->localRotation, 60);
}

TEST_F(TweenTest, PunchScaleSwingsOutAndSettlesExactlyWhereItStarted) {
  // The two extremes of elasticity: with 1 the scale also swings to the far side of its rest
  // value, with 0 it comes back without going below it.
  for (float elasticity : {1.f, 0.f}) {
    SCOPED_TRACE(elasticity);
    Transform* t = MakeT("star");
    DOPunchScale(t, {0.2f, 0.2f}, 0.5f, 10, elasticity);
    // Both extremes begin at the rest scale of 1, so they move only when the punch really takes
    // the scale above or below it.
    float lo = 1, hi = 1, first = 0;
    // Steps one frame at a time through the whole 0.5 s, because the peaks lie between the start
    // and the end and a single long step would miss them.
    for (int i = 0; i < 30; ++i) {
      h.Step();
      if (i == 0) first = t->localScale.x;
      lo = std::min(lo, t->localScale.x);
      hi = std::max(hi, t->localScale.x);
    }
    EXPECT_GT(first, 1.f);  // the first swing goes toward the punch
    EXPECT_GT(hi, 1.1f);
    if (elasticity > 0) {
      EXPECT_LT(lo, 0.95f);
    } else {
      EXPECT_GE(lo, 1.f);
    }
    // Exact equality matters for an effect that is repeated: a small remainder left by each punch
    // would add up.
    EXPECT_EQ(t->localScale, Vec2(1, 1));
    h.world->ClearScene();
  }
}

TEST_F(TweenTest, FadeAndTintDriveAWidget) {
  GameObject* go = Make("img");
  auto* w = go->AddComponent<FakeWidget>();
  DOFade(w, 0, 1);
  // The widget itself is the tween's target without a SetTarget call, so it can be asked about, or
  // killed, by its own pointer.
  EXPECT_TRUE(Tweens::IsTweening(w));
  h.Step(30);
  EXPECT_NEAR(w->alpha, 0.25f, 1e-3f);  // OutQuad from 1 to 0
  h.Step(30);
  EXPECT_EQ(w->alpha, 0);

  const Color red{1, 0, 0, 0.5f};
  // Halfway from white to this red, green has gone from 1 to 0.5 and alpha from 1 to 0.75, so
  // alpha is blended along with the other channels.
  DOColor(w, red, 0.5f).SetEase(Ease::Linear);
  h.Step(15);
  EXPECT_NEAR(w->color.g, 0.5f, 1e-3f);
  EXPECT_NEAR(w->color.a, 0.75f, 1e-3f);
  h.Step(15);
  EXPECT_EQ(w->color, red);
}

TEST_F(TweenTest, ACustomFloatCountsUpToItsTarget) {
  float shown = 100;
  std::vector<float> seen;
  DOFloat([&] { return shown; },
          [&](float v) {
            shown = v;
            seen.push_back(v);
          },
          500, 1)
      .SetEase(Ease::Linear);
  // Runs 30 frames past the end. The count of 60 below thus means one write per frame of the tween
  // and none afterwards.
  h.Step(90);
  EXPECT_EQ(shown, 500);
  ASSERT_EQ(seen.size(), 60u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The first write already carries one frame of progress, about 106.7; the start value itself is
  // not written back.
  EXPECT_GT(seen.front(), 100);
}

TEST_F(TweenTest, AKeyframedCurveShapesTheTween) {
  // The curve rushes to 0.8 in the first fifth, then eases to 1.
  AnimationCurve curve = nlohmann::json::parse("[[0,0],[0.2,0.8],[1,1]]").get<AnimationCurve>();
  Transform* t = MakeT("coin");
  DOLocalMoveY(t, 10, 1).SetEase(curve);
  // 12 frames are 0.2 s, exactly on the curve's middle key, so the value is 0.8 of the way to 10.
  h.Step(12);
  EXPECT_NEAR(t->localPosition.y, 8, 1e-2f);
  h.Step(48);
  EXPECT_EQ(t->localPosition.y, 10);

  // A step whose content gives no curve runs straight.
  DOLocalMoveY(t, 0, 1).SetEase(AnimationCurve());
  // A quarter of the way from 10 to 0 is 7.5 in a straight line. Falling back to the default
  // OutQuad would give 5.625, so the check tells the two apart.
  h.Step(15);
  EXPECT_NEAR(t->localPosition.y, 7.5f, 1e-3f);
}

// ---------------------------------------------------------------- time

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPausedAndScaledOnesWait) {
  Transform* a = MakeT("a");
  Transform* b = MakeT("b");
  // A time scale of 0 freezes game time while frames keep running. Only the tween given
  // SetUpdate(true) still has time to advance by.
  Time::setTimeScale(0);
  DOLocalMoveX(a, 10, 1);
  DOLocalMoveX(b, 10, 1).SetUpdate(true);
  h.Step(60);
  EXPECT_EQ(a->localPosition.x, 0);
  EXPECT_EQ(b->localPosition.x, 10);
  // With the scale back at 1, the waiting tween needs its full 60 frames: no paused time is made
  // up for.
  Time::setTimeScale(1);
  h.Step(60);
  EXPECT_EQ(a->localPosition.x, 10);
}

TEST_F(TweenTest, ScaledTweensFollowTheTimeScale) {
  Transform* t = MakeT("a");
  Calls c;
  Watch(DOLocalMoveX(t, 10, 1), c);
  // At half speed each frame is worth 1/120 s, so a one-second tween needs 120 frames and must
  // still be running after 119.
  Time::setTimeScale(0.5f);
  h.Step(119);
  EXPECT_EQ(c.complete, 0);
  h.Step();
  EXPECT_EQ(c.complete, 1);
}

TEST_F(TweenTest, DelayedCallsInGameTimeAndRealTime) {
  int scaled = 0, real = 0;
  DelayedCall(0.5f, [&] { ++scaled; });
  DelayedCall(0.5f, [&] { ++real; }, true);
  Time::setTimeScale(0);
  // One frame short of half a second in real time. Game time is stopped, so the other call makes
  // no progress at all.
  h.Step(29);
  EXPECT_EQ(real, 0);
  h.Step(31);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(scaled, 0);
  Time::setTimeScale(1);
  // The scaled call gets its half second only now, although 60 frames have already passed since it
  // was made.
  h.Step(30);
  EXPECT_EQ(scaled, 1);
  // Runs well past both delays to show that each call fired once and does not repeat.
  h.Step(60);
  EXPECT_EQ(scaled + real, 2);
}

// ---------------------------------------------------------------- lifetime

TEST_F(TweenTest, DestroyingTheObjectEndsItsTweensWithoutAnotherWriteOrCallback) {
  GameObject* go = Make("knife");
  int widgetWrites = 0, floatWrites = 0;
  auto* w = go->AddComponent<FakeWidget>();
  w->writes = &widgetWrites;
  Calls move, fade, value;
  TweenRef m = Watch(DOMove(go->transform(), {5, 5}, 2), move);
  TweenRef f = Watch(DOFade(w, 0, 2), fade);
  // A DOFloat works through two functions and has no object of its own. SetTarget ties it to the
  // widget, so it ends with the widget's object like the other two.
  TweenRef v = Watch(DOFloat([] { return 0.f; }, [&](float) { ++floatWrites; }, 1, 2).SetTarget(w), value);
  h.Step(10);
  Destroy(go);
  h.Step();  // the object lives to the end of this frame, so its tweens write once more
  const int ww = widgetWrites, fw = floatWrites, mu = move.update;
  EXPECT_EQ(ww, 11);
  EXPECT_EQ(fw, 11);

  h.Step(200);  // well past the tweens' end
  EXPECT_EQ(widgetWrites, ww);
  EXPECT_EQ(floatWrites, fw);
  EXPECT_EQ(move.update, mu);
  // Neither callback runs when the object dies, unlike an explicit Kill, which does call OnKill.
  // Code that must react to the object's end cannot count on either.
  for (const Calls* c : {&move, &fade, &value}) {
    EXPECT_EQ(c->complete, 0);
    EXPECT_EQ(c->kill, 0);
  }
  EXPECT_FALSE(m.IsActive());
  EXPECT_FALSE(f.IsActive());
  EXPECT_FALSE(v.IsActive());
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, ATweenOnAChildEndsWhenItsParentIsDestroyed) {
  GameObject* parent = Make("target");
  Transform* knife = GameObject::Create("knife", parent->transform())->transform();
  Calls c;
  Watch(DOLocalMoveX(knife, 3, 1), c);
  h.Step(5);
  // Only the parent is named here; the knife goes with it as its child, and its tween must end
  // just as if the knife had been destroyed itself.
  Destroy(parent);
  h.Step(100);
  EXPECT_EQ(c.complete, 0);
  EXPECT_EQ(c.kill, 0);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, KillWithCompleteOnADeadObjectCallsNothing) {
  GameObject* go = Make("gone");
  Calls c;
  TweenRef tw = Watch(DOLocalMoveX(go->transform(), 3, 1), c);
  h.Step(5);
  Destroy(go);
  // The object goes at the end of this frame, after the tween phase has run, so the tween's record
  // is still there when its handle is used.
  h.Step();
  tw.Kill(true);  // before the tween phase noticed: still nothing may run on the dead object
  EXPECT_EQ(c.complete, 0);
  EXPECT_EQ(c.kill, 0);
  EXPECT_FALSE(tw.IsActive());
}

TEST(TweenWorldTest, TweensGoAwayWithTheirWorldAndInstallThemselves) {
  // Captured by value in the setter below, so its use count shows whether the tween's functions
  // still exist.
  auto token = std::make_shared<int>(0);
  bool called = false;
  int writes = 0;
  {
    // The inner scope destroys the world while the ten-second tween has run for only ten frames,
    // so the tween is cut off in the middle.
    engine::test::Harness h;  // no Install: making a tween puts the phase into the frame
    DOFloat([] { return 0.f; }, [token, &writes](float) { ++writes; }, 1, 10)
        .OnComplete([&called] { called = true; })
        .OnKill([&called] { called = true; });
    h.Step(10);
    EXPECT_EQ(writes, 10);
    EXPECT_EQ(Tweens::Count(), 1);
  }
  EXPECT_EQ(token.use_count(), 1);  // the callbacks' captures were released
  // The end of the world counts as neither completion nor kill, so callbacks cannot run against
  // things that are being torn down.
  EXPECT_FALSE(called);
  engine::test::Harness next;
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST(TweenWorldTest, InstallChainsTheHookThatWasThereAndHappensOnce) {
  engine::test::Harness h;
  int before = 0;
  // Set before Install, which therefore has to keep calling it when it puts the tween phase on the
  // same hook.
  h.world->Hooks().tweens = [&before] { ++before; };
  Tweens::Install(*h.world);
  Tweens::Install(*h.world);
  GameObject* go = GameObject::Create("a");
  DOLocalMoveX(go->transform(), 10, 1).SetEase(Ease::Linear);
  h.Step(30);
  EXPECT_EQ(before, 30);
  // A second tween phase would have moved the tween by two frames per step and brought it to 10 by
  // now.
  EXPECT_NEAR(go->transform()->localPosition.x, 5, 1e-3f);  // advanced once per frame, not twice
}

TEST_F(TweenTest, AHandleOutlivesItsTweenSafely) {
  Transform* t = MakeT("a");
  int completes = 0;
  // Lasts 6 frames, so it is over well within the 10 stepped below while its handle is still held.
  TweenRef old = DOLocalMoveX(t, 1, 0.1f).OnComplete([&] { ++completes; });
  h.Step(10);
  ASSERT_FALSE(old.IsActive());
  EXPECT_EQ(completes, 1);

  TweenRef next = DOLocalMoveX(t, 5, 1);
  ASSERT_EQ(next.Slot(), old.Slot());  // the record is reused: the old handle must not reach it
  old.Kill();
  old.Complete();
  old.Pause();
  // The setters must be as harmless as the controls on a stale handle. If this OnComplete reached
  // the new tween, its landing would raise `completes` to 101.
  old.SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { completes += 100; });
  EXPECT_TRUE(next.IsPlaying());
  h.Step(60);
  EXPECT_EQ(t->localPosition.x, 5);
  EXPECT_EQ(completes, 1);

  // A default-made handle refers to no tween; it accepts calls and tests as false.
  TweenRef none;
  none.Kill();
  EXPECT_FALSE(none.IsActive());
  EXPECT_FALSE(none);
}

// ---------------------------------------------------------------- kills, pause

TEST_F(TweenTest, KillByTargetStopsThatTargetsTweensOnly) {
  Transform* a = MakeT("a");
  Transform* b = MakeT("b");
  Calls move, grow, other;
  Watch(DOLocalMoveX(a, 10, 1), move);
  Watch(DOScale(a, 3.f, 1), grow);
  Watch(DOLocalMoveX(b, 10, 1), other);
  h.Step(30);
  EXPECT_TRUE(Tweens::IsTweening(a));
  // The return value is the number of tweens ended: the move and the scale have the same transform
  // as target, so both go.
  EXPECT_EQ(Tweens::Kill(a), 2);
  const float x = a->localPosition.x;
  const Vec2 s = a->localScale;
  // Time enough for both killed tweens to have finished, and for the one on `b` to do so.
  h.Step(60);
  EXPECT_EQ(a->localPosition.x, x);
  EXPECT_EQ(a->localScale, s);
  for (const Calls* c : {&move, &grow}) {
    EXPECT_EQ(c->kill, 1);
    EXPECT_EQ(c->complete, 0);
  }
  EXPECT_EQ(other.complete, 1);
  EXPECT_EQ(b->localPosition.x, 10);
  EXPECT_FALSE(Tweens::IsTweening(a));
  EXPECT_EQ(Tweens::Kill(a), 0);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  Transform* t = MakeT("a");
  Calls c;
  Watch(DOLocalMoveX(t, 10, 1), c);
  h.Step(10);
  // Passing true lands the tween on its end value and calls OnComplete as well as OnKill, at once
  // and without waiting for a frame.
  EXPECT_EQ(Tweens::Kill(t, true), 1);
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_EQ(c.complete, 1);
  EXPECT_EQ(c.kill, 1);
  h.Step(10);
  EXPECT_EQ(c.complete, 1);
}

TEST_F(TweenTest, SetTargetNamesWhatKillFindsAndBindsTheLifetime) {
  GameObject* label = Make("label");
  auto* counter = label->AddComponent<FakeWidget>();
  float v = 0;
  DOFloat([&] { return v; }, [&](float x) { v = x; }, 100, 1).SetTarget(counter);
  // Targets are matched by exact pointer, so a GameObject does not stand for its components, and
  // killing by it misses tweens aimed at them.
  EXPECT_EQ(Tweens::Kill(label), 0);  // the object is not the component
  EXPECT_EQ(Tweens::Kill(counter), 1);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, KillAllEndsEverything) {
  Transform* t = MakeT("a");
  DOLocalMoveX(t, 1, 1);
  DOScale(t, 2.f, 1);
  Sequence().Append(DOLocalMoveY(t, 1, 1));
  // Two plain tweens and one sequence. The move appended to the sequence is not counted apart from
  // it.
  EXPECT_EQ(Tweens::Count(), 3);
  EXPECT_EQ(Tweens::KillAll(), 3);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, PausedTweensHoldStillUntilPlayed) {
  Transform* t = MakeT("a");
  TweenRef tw = DOLocalMoveX(t, 10, 1).SetEase(Ease::Linear);
  h.Step(15);
  tw.Pause();
  EXPECT_TRUE(tw.IsActive());
  EXPECT_FALSE(tw.IsPlaying());
  const float x = t->localPosition.x;
  h.Step(30);
  EXPECT_EQ(t->localPosition.x, x);
  // 15 frames had run before the pause; the 30 paused ones add nothing to the elapsed time.
  EXPECT_NEAR(tw.Elapsed(), 0.25f, 1e-4f);
  tw.Play();
  // 15 + 44 = 59 frames of play, so the tween resumes where it stopped and needs one more to
  // finish.
  h.Step(44);
  EXPECT_TRUE(tw.IsActive());
  h.Step();
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_FALSE(tw.IsActive());
}

// ---------------------------------------------------------------- loops

struct LoopCase {
  // One looping move from 0 to 10 at 60 frames a loop. `x` is the position after `frames`, and
  // `steps` the number of loops finished by then, which is how often OnStepComplete must have run.
  // A `loops` of -1 goes on without end.
  const char* what;
  int loops;
  LoopType type;
  int frames;
  float x;
  bool active;
  int steps;
};

TEST_F(TweenTest, LoopsRestartBounceOrAccumulate) {
  // Frames divided by 60 give the loop and the place in it. 75 frames of yoyo are 1.25 loops, a
  // quarter of the way back, so 7.5; 90 of incremental are one full length plus half, so 15; 195
  // of yoyo are 3.25 loops, and loop 3, counted from 0, runs back to 7.5.
  const LoopCase cases[] = {
      {"restart: halfway into the second loop", 3, LoopType::Restart, 90, 5, true, 1},
      {"restart: ends on the end value", 3, LoopType::Restart, 200, 10, false, 3},
      {"yoyo: on the way back", 2, LoopType::Yoyo, 75, 7.5f, true, 1},
      {"yoyo: back at the start", 2, LoopType::Yoyo, 130, 0, false, 2},
      {"incremental: halfway into the second loop", 3, LoopType::Incremental, 90, 15, true, 1},
      {"incremental: three lengths", 3, LoopType::Incremental, 200, 30, false, 3},
      {"forever: still restarting", -1, LoopType::Restart, 615, 2.5f, true, 10},
      {"forever yoyo: odd loops run back", -1, LoopType::Yoyo, 195, 7.5f, true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transform* t = MakeT("a");
    Calls calls;
    TweenRef tw = Watch(DOLocalMoveX(t, 10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type), calls);
    h.Step(c.frames);
    if (c.active) {
      EXPECT_NEAR(t->localPosition.x, c.x, 1e-3f);
    } else {
      EXPECT_EQ(t->localPosition.x, c.x);
    }
    EXPECT_EQ(tw.IsActive(), c.active);
    EXPECT_EQ(calls.step, c.steps);
    EXPECT_EQ(calls.complete, c.active ? 0 : 1);
    // Ends the endless rows; on the finished ones the handle is stale and the call does nothing.
    tw.Kill();
    h.world->ClearScene();
  }
}

TEST_F(TweenTest, AKnifeHitBounceGoesUpAndBackOnce) {
  Transform* wood = MakeT("wood");
  // Each loop takes 3 frames, up and then down, which makes the 6 steps below the whole life of
  // the tween.
  DOLocalMoveY(wood, 0.1f, 0.05f).SetLoops(2, LoopType::Yoyo);
  float top = 0;
  for (int i = 0; i < 6; ++i) {
    h.Step();
    top = std::max(top, wood->localPosition.y);
  }
  EXPECT_NEAR(top, 0.1f, 1e-3f);
  EXPECT_EQ(wood->localPosition.y, 0);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenTest, CompletingAForeverLoopEndsAtTheEndOfItsCurrentLoop) {
  Transform* t = MakeT("a");
  Calls c;
  TweenRef tw = Watch(DOLocalMoveX(t, 10, 1).SetLoops(-1, LoopType::Yoyo), c);
  h.Step(90);  // inside loop 1, running back
  // An endless loop has no last end value to jump to. Loop 1 runs back towards 0, so that is where
  // it lands.
  tw.Complete();
  EXPECT_EQ(t->localPosition.x, 0);
  EXPECT_EQ(c.complete, 1);
  EXPECT_EQ(c.kill, 1);
  EXPECT_FALSE(tw.IsActive());
}

// ---------------------------------------------------------------- callbacks that create and kill

TEST_F(TweenTest, ARotationProgrammeChainsEachStepFromTheLastOnesCompletion) {
  // One entry of the programme: how long the turn lasts and by how many degrees, relative to where
  // the wheel stands.
  struct Step {
    float time, z;
  };
  const std::vector<Step> steps = {{0.5f, 90}, {0.25f, 0}, {1, -270}, {0.5f, 400}};
  const auto curve = nlohmann::json::parse(R"({"keys":[[0,0,0,0],[1,1,0,0]]})").get<AnimationCurve>();
  Transform* wheel = MakeT("wheel");
  std::vector<float> starts;
  // Starts on the last entry because `apply` advances before it reads, so its first call wraps
  // round to entry 0.
  size_t index = steps.size() - 1;
  // Passes itself as the completion callback, which keeps the programme going. It holds references
  // to these locals, so they must stay alive for as long as a step can complete.
  std::function<void()> apply = [&] {
    index = (index + 1) % steps.size();
    starts.push_back(wheel->localRotation);
    // The target is computed from the current angle, so any drift in a landing would carry over
    // into all later steps.
    DOLocalRotate(wheel, wheel->localRotation + steps[index].z, steps[index].time, RotateMode::FastBeyond360)
        .SetEase(curve)
        .OnComplete(apply);
  };
  apply();
  // Each step made inside the previous one's completion first advances on the next frame:
  // 30 + 15 + 60 + 30 frames of steps.
  h.Step(134);
  EXPECT_EQ(starts.size(), 4u);
  // Frame 135 ends the fourth step and at once starts the first again, which adds the fifth entry
  // to `starts`.
  h.Step();
  // 90 + 0 - 270 + 400 = 220, the sum of the turns with nothing wrapped.
  EXPECT_EQ(wheel->localRotation, 220);
  EXPECT_EQ(starts, (std::vector<float>{0, 90, 90, -180, 220}));
  EXPECT_EQ(Tweens::Count(), 1);  // the programme goes on
  // A kill without completion does not call `apply`, so the chain is broken here and no new step
  // follows.
  Tweens::Kill(wheel);
  h.Step(60);
  EXPECT_EQ(wheel->localRotation, 220);
}

TEST_F(TweenTest, ATweenMayKillItselfFromItsOwnCallback) {
  Transform* t = MakeT("a");
  Calls c;
  // Declared before the tween is made so that the callback can capture it by reference; it is
  // filled in before the first frame runs.
  TweenRef tw;
  int updates = 0;
  tw = Watch(DOLocalMoveX(t, 10, 1), c).OnUpdate([&] {
    if (++updates == 3) tw.Kill();
  });
  h.Step(3);
  const float x = t->localPosition.x;
  // More than the tween's remaining frames, so a kill that failed to hold would show as a
  // completion.
  h.Step(70);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(c.kill, 1);
  EXPECT_EQ(c.complete, 0);
  EXPECT_EQ(t->localPosition.x, x);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, KillingAnotherTweenFromACallbackStopsItBeforeItMovesAgain) {
  Transform* a = MakeT("a");
  Transform* b = MakeT("b");
  TweenRef second;
  int frames = 0;
  DOLocalMoveX(a, 10, 1).OnUpdate([&] {
    // On frame 5 this runs before the second tween's turn, so that one has moved four times, not
    // five, when it stops.
    if (++frames == 5) second.Kill();
  });
  second = DOLocalMoveX(b, 10, 1).SetEase(Ease::Linear);  // advances after the first in each frame
  h.Step(4);
  const float x = b->localPosition.x;
  EXPECT_GT(x, 0);
  h.Step(20);
  EXPECT_EQ(b->localPosition.x, x);
}

TEST_F(TweenTest, KillAllFromACallbackSparesTweensMadeAfterIt) {
  Transform* a = MakeT("a");
  Transform* b = MakeT("b");
  Transform* c = MakeT("c");
  Calls other;
  TweenRef made;
  Watch(DOLocalMoveX(b, 10, 1), other);
  DOLocalMoveX(a, 1, 0.1f).OnComplete([&] {
    // Runs while the tween phase is still going through its tweens, and ends the one on `b` far
    // from its end. The tween made on the next line must not be caught by it.
    Tweens::KillAll();
    made = DOLocalMoveX(c, 10, 1).SetEase(Ease::Linear);
  });
  // 0.1 s is 6 frames, so the completion callback runs within the last of these steps.
  h.Step(6);
  EXPECT_EQ(other.kill, 1);
  EXPECT_EQ(other.complete, 0);
  ASSERT_TRUE(made.IsActive());
  EXPECT_EQ(c->localPosition.x, 0);  // made inside the phase: first moves next frame
  h.Step();
  EXPECT_NEAR(c->localPosition.x, 10.f / 60, 1e-4f);
  h.Step(59);
  EXPECT_EQ(c->localPosition.x, 10);
}

TEST_F(TweenTest, CompletingFromInsideOnUpdateLandsOnTheEndOnce) {
  Transform* t = MakeT("a");
  Calls c;
  TweenRef tw = Watch(DOLocalMoveX(t, 10, 1), c);
  int updates = 0;
  tw.OnUpdate([&] {
    // Ends the tween from within its own update, after 2 of 60 frames. The jump to the end must
    // not call OnUpdate again, or `updates` would pass 2, and the frame in progress must not
    // complete it a second time.
    if (++updates == 2) tw.Complete();
  });
  h.Step(5);
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(c.complete, 1);
  EXPECT_EQ(c.kill, 1);
}

}  // namespace
}  // namespace tween_test

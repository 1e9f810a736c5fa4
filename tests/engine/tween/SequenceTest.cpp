// Sequences: tweens, pauses and calls on one timeline, their loops, time mode and lifetime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TweenFixture.h"

namespace tween_test {
namespace {

using TweenSequenceTest = TweenFixture;

TEST_F(TweenSequenceTest, IntervalsCallsAndJoinsHappenAtTheirTimes) {
  Transform* t = MakeT("panel");
  int frame = 0, calledAt = -1, completes = 0;
  // The timeline is: x from 0 to 0.5 s, a pause to 1 s, the call at 1 s, then y and scale together
  // from 1 to 1.5 s. Join starts its tween with the one appended before it, so it adds nothing to
  // the duration.
  SequenceRef s = Sequence()
                      .Append(DOLocalMoveX(t, 10, 0.5f).SetEase(Ease::Linear))
                      .AppendInterval(0.5f)
                      .AppendCallback([&] { calledAt = frame; })
                      .Append(DOLocalMoveY(t, 5, 0.5f).SetEase(Ease::Linear))
                      .Join(DOScale(t, 2.f, 0.5f).SetEase(Ease::Linear))
                      .OnComplete([&] { ++completes; });
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  // The frame number goes up before the step, so a call records the number of the step that ran
  // it. Sixty steps make one second.
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      h.Step();
    }
  };
  step(15);
  EXPECT_NEAR(t->localPosition.x, 5, 1e-3f);
  step(30);  // 0.75 s: in the pause
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_EQ(t->localPosition.y, 0);
  EXPECT_EQ(t->localScale, Vec2(1, 1));
  // This brings the total to 59 steps, one short of the call.
  step(14);
  EXPECT_EQ(calledAt, -1);
  step(1);
  EXPECT_EQ(calledAt, 60);  // exactly 1 s in
  step(15);                 // the joined tweens run together
  EXPECT_NEAR(t->localPosition.y, 2.5f, 1e-3f);
  EXPECT_NEAR(t->localScale.x, 1.5f, 1e-3f);
  step(15);
  EXPECT_EQ(t->localPosition.y, 5);
  EXPECT_EQ(t->localScale, Vec2(2, 2));
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens::Count(), 0);
  // A finished sequence must not complete a second time on later frames.
  step(30);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenSequenceTest, InsertAndPrependPlaceTweensOnTheTimeline) {
  Transform* a = MakeT("a");
  Transform* b = MakeT("b");
  Transform* c = MakeT("c");
  SequenceRef s = Sequence();
  s.Append(DOLocalMoveX(a, 10, 1).SetEase(Ease::Linear));               // 0..1, then 0.5..1.5
  s.Insert(0.25f, DOLocalMoveX(b, 10, 0.5f).SetEase(Ease::Linear));     // 0.25..0.75, then 0.75..1.25
  s.Prepend(DOLocalMoveX(c, 10, 0.5f).SetEase(Ease::Linear));           // 0..0.5
  // Prepend moves everything already placed by 0.5 s: 1 + 0.5 = 1.5. The inserted tween ends
  // inside the first one, so it does not lengthen the timeline.
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  h.Step(30);
  EXPECT_EQ(c->localPosition.x, 10);
  EXPECT_NEAR(a->localPosition.x, 0, 1e-3f);  // just reached
  EXPECT_EQ(b->localPosition.x, 0);
  h.Step(15);
  // At 0.75 s, a is 0.25 s into its one-second move, while b is only just starting.
  EXPECT_NEAR(a->localPosition.x, 2.5f, 1e-3f);
  EXPECT_NEAR(b->localPosition.x, 0, 1e-3f);
  h.Step(15);
  EXPECT_NEAR(a->localPosition.x, 5, 1e-3f);
  EXPECT_NEAR(b->localPosition.x, 5, 1e-3f);
  h.Step(30);
  EXPECT_EQ(a->localPosition.x, 10);
  EXPECT_EQ(b->localPosition.x, 10);
}

TEST_F(TweenSequenceTest, AHeldTweenReadsItsStartWhenTheTimelineReachesIt) {
  Transform* t = MakeT("a", {2, 0});
  Sequence()
      .Append(DOLocalMoveX(t, 5, 0.5f).SetEase(Ease::Linear))
      .Append(DOLocalMoveX(t, 0, 0.5f).SetEase(Ease::Linear));
  // At 0.75 s the second leg is half done: from 5 to 0 that is 2.5, whereas a start captured at
  // build time would give 1.
  h.Step(45);  // the second leg runs from 5, not from the 2 the object had when it was built
  EXPECT_NEAR(t->localPosition.x, 2.5f, 1e-3f);
  h.Step(15);
  EXPECT_EQ(t->localPosition.x, 0);
}

TEST_F(TweenSequenceTest, RestartingLoopsBeginAgainFromTheStartValuesAndRunTheirCallsEachTime) {
  Transform* t = MakeT("a");
  int calls = 0, steps = 0;
  SequenceRef s = Sequence()
                      .Append(DOLocalMoveX(t, 10, 1).SetEase(Ease::Linear))
                      .AppendCallback([&] { ++calls; })
                      .SetLoops(3)
                      .OnStepComplete([&] { ++steps; });
  // 1.5 s is the middle of the second pass: x has gone back to its start and climbed to 5 again,
  // and the call has run once.
  h.Step(90);
  EXPECT_NEAR(t->localPosition.x, 5, 1e-3f);
  EXPECT_EQ(calls, 1);
  h.Step(90);
  // After the last pass x stays at its end value; the reset happens between loops, not after them.
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, AYoyoLoopPlaysTheTimelineBackwards) {
  Transform* t = MakeT("a");
  std::vector<int> calls;
  // Forward takes 2 s and the way back another 2 s, with calls sitting at 0 s and 1 s on the
  // timeline.
  Sequence()
      .AppendCallback([&] { calls.push_back(0); })
      .Append(DOLocalMoveX(t, 10, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { calls.push_back(1); })
      .Append(DOLocalMoveY(t, 4, 1).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  h.Step(30);
  EXPECT_EQ(calls, std::vector<int>{0});
  EXPECT_NEAR(t->localPosition.x, 5, 1e-3f);
  h.Step(90);  // the end of the forward pass
  EXPECT_EQ(calls, (std::vector<int>{0, 1}));
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_NEAR(t->localPosition.y, 4, 1e-3f);
  h.Step(30);  // back through the second leg first
  EXPECT_NEAR(t->localPosition.y, 2, 1e-3f);
  EXPECT_EQ(t->localPosition.x, 10);
  // 3.5 s in, the timeline has run back to 0.5 s: y is back at its start, x is halfway, and the
  // call at 1 s has been crossed again.
  h.Step(60);
  EXPECT_EQ(t->localPosition.y, 0);
  EXPECT_NEAR(t->localPosition.x, 5, 1e-3f);
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 1}));
  h.Step(30);
  EXPECT_EQ(t->localPosition.x, 0);
  // The call at time 0 also runs again when the backward pass arrives there.
  EXPECT_EQ(calls, (std::vector<int>{0, 1, 1, 0}));
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenSequenceTest, ASequenceInsideASequenceLoopsOnItsOwnTimeline) {
  Transform* t = MakeT("badge");
  int pulses = 0;
  SequenceRef pulse = Sequence()
                          .Append(DOScale(t, 1.5f, 0.25f).SetEase(Ease::Linear))
                          .Append(DOScale(t, 1.f, 0.25f).SetEase(Ease::Linear))
                          .AppendCallback([&] { ++pulses; })
                          .SetLoops(2);
  SequenceRef outer = Sequence().AppendInterval(0.5f).Append(pulse).Append(DOLocalMoveX(t, 3, 0.5f));
  // The inner sequence lasts 0.5 s and plays twice, so the total is 0.5 + 2 * 0.5 + 0.5 = 2.
  EXPECT_FLOAT_EQ(outer.Duration(), 2.f);
  // Once appended, the inner sequence is driven by the outer one and no longer counts as a tween
  // of its own.
  EXPECT_EQ(Tweens::Count(), 1);
  // 0.75 s is 0.25 s into the first pulse, its peak. Thirty steps later the second pulse is at the
  // same point, which shows the inner loop restarting by itself.
  h.Step(45);
  EXPECT_NEAR(t->localScale.x, 1.5f, 1e-3f);
  EXPECT_EQ(pulses, 0);
  h.Step(30);
  EXPECT_NEAR(t->localScale.x, 1.5f, 1e-3f);
  EXPECT_EQ(pulses, 1);
  h.Step(15);
  EXPECT_EQ(pulses, 2);
  EXPECT_EQ(t->localScale.x, 1);
  h.Step(30);
  EXPECT_EQ(t->localPosition.x, 3);
  EXPECT_FALSE(outer.IsActive());
}

TEST_F(TweenSequenceTest, OnUnscaledTimeItPlaysThroughAPause) {
  Transform* t = MakeT("dialog");
  bool done = false;
  // Scaled time now stands still, so the sequence can advance only because SetUpdate(true) puts it
  // on unscaled time.
  Time::setTimeScale(0);
  Sequence().Append(DOScale(t, 0.f, 0.2f)).AppendCallback([&] { done = true; }).SetUpdate(true);
  // 0.2 s is 12 steps, so after 11 the call is still one step away.
  h.Step(11);
  EXPECT_FALSE(done);
  h.Step();
  EXPECT_TRUE(done);
  EXPECT_EQ(t->localScale, Vec2(0, 0));
}

TEST_F(TweenSequenceTest, KillingASequenceStopsWhatItHolds) {
  Transform* t = MakeT("line");
  Calls held;
  int calls = 0;
  TweenRef inner = Watch(DOLocalMoveX(t, 10, 1), held);
  SequenceRef s = Sequence().Append(inner).AppendCallback([&] { ++calls; });
  h.Step(30);
  // The held tween still reports itself active through its own handle, though the count shows just
  // the sequence.
  EXPECT_TRUE(inner.IsActive());
  EXPECT_EQ(Tweens::Count(), 1);
  s.Kill();
  EXPECT_FALSE(inner.IsActive());
  // Taken after the kill: the object stays where it was, neither jumping to the end nor going
  // back. The held tween's own complete and kill callbacks stay silent as well.
  const float x = t->localPosition.x;
  h.Step(60);
  EXPECT_EQ(t->localPosition.x, x);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(held.complete, 0);
  EXPECT_EQ(held.kill, 0);
}

TEST_F(TweenSequenceTest, CompletingRunsWhatIsLeftInOrder) {
  Transform* t = MakeT("a");
  std::vector<int> order;
  // The third call is added last but sits at 1.5 s, inside the closing pause from 1 to 2 s, so the
  // expected order is by time.
  SequenceRef s = Sequence()
                      .AppendCallback([&] { order.push_back(1); })
                      .Append(DOLocalMoveX(t, 10, 1))
                      .AppendCallback([&] { order.push_back(2); })
                      .AppendInterval(1)
                      .InsertCallback(1.5f, [&] { order.push_back(3); })
                      .OnComplete([&] { order.push_back(4); });
  // The first call has already run by now, so Complete must carry out what remains without
  // repeating it.
  h.Step(10);
  s.Complete();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(t->localPosition.x, 10);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, OneLongFrameRunsTheWholeTimelineInOrder) {
  Transform* t = MakeT("a");
  std::vector<std::string> log;
  // Records x at the moment of the call, which shows whether values were applied before the
  // callbacks ran.
  auto at = [&](const char* what) {
    log.push_back(std::string(what) + "@" + std::to_string(int(t->localPosition.x)));
  };
  Sequence()
      .Append(DOLocalMoveX(t, 5, 0.5f).OnComplete([&] { at("first done"); }))
      .AppendCallback([&] { at("call"); })
      .Append(DOLocalMoveX(t, 0, 0.5f).OnStart([&] { at("second starts"); }))
      .OnComplete([&] { at("done"); });
  // One 5 s frame covers the whole 1 s timeline. The first tween must reach 5 before the second
  // starts, or the second would read a wrong start value.
  h.Step(5.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"first done@5", "call@5", "second starts@5", "done@0"}));
}

TEST_F(TweenSequenceTest, AHeldTweenOfADestroyedObjectGoesQuietWhileTheRestPlaysOn) {
  GameObject* icon = Make("icon");
  Transform* other = MakeT("other");
  Calls iconCalls;
  int calls = 0, completes = 0;
  Sequence()
      .Append(Watch(DOLocalMoveX(icon->transform(), 10, 1), iconCalls))
      .Join(DOLocalMoveX(other, 10, 1))
      .AppendCallback([&] { ++calls; })
      .OnComplete([&] { ++completes; });
  h.Step(10);
  Destroy(icon);
  // 80 steps in all, past the 1 s end: the destroyed icon's tween reports no completion, but its
  // slot on the timeline still passes, so the call and the sequence's own completion go ahead.
  h.Step(70);
  EXPECT_EQ(iconCalls.complete, 0);
  EXPECT_EQ(other->localPosition.x, 10);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenSequenceTest, ASequenceEndsWithTheObjectItTargets) {
  GameObject* dialog = Make("dialog");
  Transform* t = MakeT("t");
  int calls = 0, completes = 0;
  // The sequence moves t but is tied to the dialog, so destroying the dialog ends it even though t
  // lives on.
  SequenceRef s = Sequence()
                      .Append(DOLocalMoveX(t, 1, 1))
                      .AppendCallback([&] { ++calls; })
                      .OnComplete([&] { ++completes; })
                      .SetTarget(dialog);
  EXPECT_TRUE(Tweens::IsTweening(dialog));
  h.Step(10);
  Destroy(dialog);
  h.Step(100);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(s.IsActive());
  // The move stopped partway instead of being completed.
  EXPECT_LT(t->localPosition.x, 1);
  EXPECT_EQ(Tweens::Count(), 0);
}

TEST_F(TweenSequenceTest, ACallMayKillItsOwnSequence) {
  Transform* t = MakeT("a");
  // Declared before the chain is built, because the lambda captures it by reference; the handle is
  // assigned by the time a step runs the call.
  SequenceRef s;
  int after = 0;
  s = Sequence()
          .AppendCallback([&] { s.Kill(); })
          .Append(DOLocalMoveX(t, 10, 1))
          .AppendCallback([&] { ++after; });
  h.Step(100);
  EXPECT_EQ(after, 0);
  // The kill takes effect inside the running step: the tween placed right after the call does not
  // move the object at all.
  EXPECT_EQ(t->localPosition.x, 0);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, ACallMayCompleteItsOwnSequenceWithoutAnythingRunningTwice) {
  std::vector<int> order;
  SequenceRef s;
  // Complete is called from within the sequence's own update. The rest of the timeline runs once,
  // and neither the current call nor OnComplete is repeated when control returns to that update.
  s = Sequence()
          .AppendCallback([&] {
            order.push_back(1);
            s.Complete();
          })
          .AppendInterval(1)
          .AppendCallback([&] { order.push_back(2); })
          .OnComplete([&] { order.push_back(3); });
  h.Step(3);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenSequenceTest, ATweenMadeInACallIsNotPartOfTheSequence) {
  Transform* t = MakeT("a");
  TweenRef made;
  SequenceRef s = Sequence().AppendInterval(0.1f).AppendCallback([&] { made = DOLocalMoveX(t, 1, 0.5f); });
  h.Step(6);
  ASSERT_TRUE(made.IsActive());
  // The call at 0.1 s is the last thing on the timeline, so the sequence ends on this step. The
  // tween made there must outlive it and play its 0.5 s, or 30 steps, independently.
  EXPECT_FALSE(s.IsActive());
  h.Step(30);
  EXPECT_EQ(t->localPosition.x, 1);
}

}  // namespace
}  // namespace tween_test

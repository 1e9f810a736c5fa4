// Single tweens: the fluent handle, the factories, and the playhead that reads start values, writes
// eased values and fires callbacks. Sections: values · playhead · handle · factories.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

namespace tween_internal {

namespace {

// At most this many loop-end callbacks per tick (a tiny loop under a long frame).
constexpr int kMaxStepCallsPerTick = 1000;

// These two kinds get their end angle worked out again in Startup, according to the rotate mode.
bool IsRotation(Kind k) { return k == Kind::Rotate || k == Kind::LocalRotate; }

// A RectTransform's localPosition follows its anchors; bring it up to date before reading it.
Vec2 ReadLocal(Transform* tf) {
  if (tf->IsRect()) static_cast<RectTransform*>(tf)->ApplyLayout();
  return tf->localPosition;
}
// The sync has to follow the assignment: a rect's local position is derived from its anchors, so
// without it the next ApplyLayout would put the rect back where the old anchored position says.
void WriteLocal(Transform* tf, Vec2 v) {
  tf->localPosition = v;
  if (tf->IsRect()) static_cast<RectTransform*>(tf)->SyncAnchoredFromLocal();
}
// The cast is unchecked. It holds because the AnchorPos factories accept only a RectTransform, so
// use it for those kinds alone and only after OwnerAlive has passed.
RectTransform* AsRect(Tween& t) { return static_cast<RectTransform*>(t.transform.Get()); }

// The punch shape: swings of alternating sign whose size falls to 0 at the end. Swings past the start
// (the negative ones) are scaled by the elasticity.
float PunchWave(float e, int swings, float elasticity) {
  // Both ends give 0: the sine is 0 at e = 0 and the factor (1 - e) is 0 at e = 1. With 3 swings
  // at e = 0.5 the sine is -1 and the falloff 0.5, giving -0.5; an elasticity of 0.4 turns that
  // into -0.2.
  const float w = std::sin(kPi * static_cast<float>(swings) * e) * (1 - e);
  return w < 0 ? w * elasticity : w;
}

// Reads the value the tween starts from and resolves where it ends.
void Startup(Tween& t) {
  // Runs once per tween, from GotoTween when the delay is over and the owner is known to be alive,
  // so the pointers below can be used unchecked.
  float cur[4] = {0, 0, 0, 0};
  Transform* tf = t.transform.Get();
  switch (t.kind) {
    case Kind::Move: { Vec2 p = tf->position(); cur[0] = p.x; cur[1] = p.y; break; }
    case Kind::MoveX: cur[0] = tf->position().x; break;
    case Kind::MoveY: cur[0] = tf->position().y; break;
    case Kind::LocalMove: { Vec2 p = ReadLocal(tf); cur[0] = p.x; cur[1] = p.y; break; }
    case Kind::LocalMoveX: cur[0] = ReadLocal(tf).x; break;
    case Kind::LocalMoveY: cur[0] = ReadLocal(tf).y; break;
    case Kind::AnchorPos: { Vec2 p = AsRect(t)->anchoredPosition; cur[0] = p.x; cur[1] = p.y; break; }
    case Kind::AnchorPosX: cur[0] = AsRect(t)->anchoredPosition.x; break;
    case Kind::AnchorPosY: cur[0] = AsRect(t)->anchoredPosition.y; break;
    case Kind::Scale:
    case Kind::PunchScale: cur[0] = tf->localScale.x; cur[1] = tf->localScale.y; break;
    case Kind::Rotate: cur[0] = tf->rotation(); break;
    case Kind::LocalRotate: cur[0] = tf->localRotation; break;
    case Kind::Float: cur[0] = t.getter ? t.getter() : 0.f; break;
    case Kind::Fade: cur[0] = t.fadable->GetAlpha(); break;
    case Kind::Color: {
      Color c = t.tintable->GetColor();
      cur[0] = c.r, cur[1] = c.g, cur[2] = c.b, cur[3] = c.a;
      break;
    }
    case Kind::Delay:
    case Kind::Sequence: break;
  }
  // For a punch, `to` is the size of the swing and not a destination; Apply uses it directly and
  // ignores `end`.
  for (int i = 0; i < 4; ++i) {
    t.from[i] = cur[i];
    t.end[i] = t.relative ? cur[i] + t.to[i] : t.to[i];
  }
  // LocalAxisAdd adds the angle exactly once, whether or not the tween is also relative.
  // FastBeyond360 and a relative Fast keep the end computed above, so they may turn further than
  // half a circle.
  if (IsRotation(t.kind)) {
    if (t.rotateMode == RotateMode::LocalAxisAdd) {
      t.end[0] = cur[0] + t.to[0];
    } else if (t.rotateMode == RotateMode::Fast && !t.relative) {
      // The same orientation reached the short way; the angle itself stays unwrapped.
      float d = std::fmod(t.to[0] - cur[0], 360.f);
      // fmod leaves d between -360 and 360 with the sign of the difference; these two steps bring
      // it into (-180, 180]. From 350 to 10, d is -340, becomes 20, and the end is 370. A half
      // turn is always taken as +180.
      if (d > 180) d -= 360;
      if (d <= -180) d += 360;
      t.end[0] = cur[0] + d;
    }
  }
}

// Takes as many values from `v` as the kind needs. Setters can run arbitrary code here, so the
// caller must check the tween again afterwards.
void Write(Tween& t, const float* v) {
  Transform* tf = t.transform.Get();
  switch (t.kind) {
    case Kind::Move: tf->SetPosition({v[0], v[1]}); break;
    // Single-axis kinds read the position afresh on each write and replace one component, so a
    // second tween can drive the other axis at the same time.
    case Kind::MoveX: { Vec2 p = tf->position(); p.x = v[0]; tf->SetPosition(p); break; }
    case Kind::MoveY: { Vec2 p = tf->position(); p.y = v[0]; tf->SetPosition(p); break; }
    case Kind::LocalMove: WriteLocal(tf, {v[0], v[1]}); break;
    case Kind::LocalMoveX: { Vec2 p = ReadLocal(tf); p.x = v[0]; WriteLocal(tf, p); break; }
    case Kind::LocalMoveY: { Vec2 p = ReadLocal(tf); p.y = v[0]; WriteLocal(tf, p); break; }
    case Kind::AnchorPos: AsRect(t)->anchoredPosition = {v[0], v[1]}; break;
    case Kind::AnchorPosX: AsRect(t)->anchoredPosition.x = v[0]; break;
    case Kind::AnchorPosY: AsRect(t)->anchoredPosition.y = v[0]; break;
    case Kind::Scale:
    case Kind::PunchScale: tf->localScale = {v[0], v[1]}; break;
    case Kind::Rotate: tf->SetRotation(v[0]); break;
    case Kind::LocalRotate: tf->localRotation = v[0]; break;
    case Kind::Float: if (t.setter) t.setter(v[0]); break;
    case Kind::Fade: t.fadable->SetAlpha(v[0]); break;
    case Kind::Color: t.tintable->SetColor({v[0], v[1], v[2], v[3]}); break;
    case Kind::Delay:
    case Kind::Sequence: break;
  }
}

// Writes the value at normalised time u of loop `loop`.
void Apply(Tween& t, int loop, double u) {
  // Delays have no value to write; their callbacks still fire from GotoTween.
  if (t.dims == 0) return;
  // Odd loops of a Yoyo mirror the time before the ease is applied, so the way back retraces the
  // same curve: u = 0.25 in loop 1 is evaluated at 0.75.
  const bool backwards = t.loopType == LoopType::Yoyo && (loop & 1);
  const float x = static_cast<float>(backwards ? 1 - u : u);
  const float e = Progress(t, x);
  float v[4] = {0, 0, 0, 0};
  if (t.kind == Kind::PunchScale) {
    const float w = PunchWave(e, t.punchSwings, t.elasticity);
    for (int i = 0; i < t.dims; ++i) v[i] = t.from[i] + t.to[i] * w;
  } else {
    // This form lands exactly on the end value at e = 1 and on the start value at e = 0.
    for (int i = 0; i < t.dims; ++i) v[i] = t.from[i] * (1 - e) + t.end[i] * e;
    // Each finished loop adds one whole from-to distance. From 0 to 10, halfway through loop 2
    // with e = 0.5, the value is 5 + 2 * 10 = 25.
    if (t.loopType == LoopType::Incremental && loop > 0)
      for (int i = 0; i < t.dims; ++i) v[i] += static_cast<float>(loop) * (t.end[i] - t.from[i]);
  }
  Write(t, v);
}

// Moves the playhead to `pos`, in seconds counted from before the delay. The order is fixed: read
// start values, onStart, write, onUpdate, loop ends, completion. After each callback the tween may
// be dead, so a false Fire ends the move. Reaching the end only sets `completed`; retiring the
// tween is left to the caller.
void GotoTween(Tween& t, double pos) {
  if (!OwnerAlive(t)) return;
  const double full = FullLength(t);
  pos = std::clamp(pos, 0.0, full);
  // A tween standing at its end with `completed` still false is let through, so that its
  // completion can fire.
  if (t.started && pos == t.elapsed && (t.completed || pos < full - kTimeEps)) return;  // nothing moves
  // Must be taken before `elapsed` is overwritten in the next step.
  const bool backwards = pos < t.elapsed;
  t.elapsed = pos;
  double p = pos - t.delay;
  if (p < -kTimeEps) return;  // still waiting out the delay
  p = std::max(0.0, p);
  if (!t.started) {
    // Set before onStart runs, so a callback that moves the playhead again cannot read the start
    // values a second time.
    t.started = true;
    Startup(t);
    if (!Fire(t, &Tween::onStart)) return;
  }
  const Where w = Locate(t, p);
  const double L = LoopLength(t);
  // A zero-length tween has no fraction to compute and goes straight to the end value.
  Apply(t, w.loop, L > 0 ? w.local / L : 1.0);
  if (!t.alive || !OwnerAlive(t)) return;  // the setter of a custom tween may end it
  if (!Fire(t, &Tween::onUpdate)) return;
  // Going back fires no loop-end callbacks. Clearing `completed` lets the completion fire again
  // when the playhead next reaches the end.
  if (backwards) {  // driven back by a sequence's Yoyo loop
    t.lastLoop = w.loop;
    if (!w.complete) t.completed = false;
    return;
  }
  // Counts the loop ends passed since the last move. The final loop's end is not among them,
  // because Locate stays on the last loop. Jumping from loop 0 to the end of 3 loops gives 2 calls
  // here and the third at completion.
  const int crossed = std::min(w.loop - t.lastLoop, kMaxStepCallsPerTick);
  t.lastLoop = w.loop;
  for (int i = 0; i < crossed; ++i)
    if (!Fire(t, &Tween::onStepComplete)) return;
  // The flag is raised before the callbacks, so re-entering from one of them cannot complete the
  // tween twice.
  if (w.complete && !t.completed) {
    t.completed = true;
    if (!Fire(t, &Tween::onStepComplete)) return;
    Fire(t, &Tween::onComplete);
  }
}

}  // namespace

// ---------------------------------------------------------------- playhead

bool OwnerAlive(const Tween& t) {
  // The flags tell a tween that was never bound, which counts as alive, from one whose object has
  // since been destroyed. Owner and target must both still exist when set.
  return (!t.hasOwner || t.owner.Get()) && (!t.hasTarget || t.target.Get());
}

// Calls one callback slot, if filled. False means the tween is dead or its object is gone, and the
// caller must stop working on it; an empty slot on a live tween gives true.
bool Fire(Tween& t, std::function<void()> Tween::*which) {
  if (!t.alive || !OwnerAlive(t)) return false;
  std::function<void()>& slot = t.*which;
  if (slot) {
    // Moved out while it runs: the call may replace it, kill the tween or re-enter the playhead.
    std::function<void()> fn = std::move(slot);
    // A moved-from std::function has an unspecified state, so the slot is cleared explicitly. The
    // test after the call then reliably tells whether the callback installed a replacement, which
    // is kept.
    slot = nullptr;
    fn();
    if (t.alive && !(t.*which)) t.*which = std::move(fn);
  }
  return t.alive && OwnerAlive(t);
}

float Progress(const Tween& t, float x) {
  if (!t.useCurve) return Evaluate(t.ease, x);
  // The curve's keys span the tween; its ends are read at the key times exactly.
  if (!(x > 0)) return t.curve.Evaluate(t.curve.StartTime());
  if (x >= 1) return t.curve.Evaluate(t.curve.EndTime());
  // Maps 0..1 onto the key times: with keys from 0.5 to 2.5, x = 0.25 reads the curve at 1.0.
  return t.curve.Evaluate(t.curve.StartTime() + x * (t.curve.EndTime() - t.curve.StartTime()));
}

// Turns `p`, the seconds since the delay ended, into a loop index, the time within that loop and
// whether all is done. With 3 loops of 2 s, p = 5 gives loop 2 at 1 s, and p = 6 gives loop 2 at 2
// s, complete, rather than a loop 3 that does not exist.
Where Locate(const Tween& t, double p) {
  const double L = LoopLength(t);
  // A zero length is complete at once, even when looping forever; this also keeps the division
  // below away from zero.
  if (L <= 0) return {t.loops > 0 ? t.loops - 1 : 0, 0, true};
  if (t.loops > 0 && p >= L * t.loops - kTimeEps) return {t.loops - 1, L, true};
  // The cap keeps the conversion to int defined however long an endless tween has run.
  const double c = std::min(std::floor(p / L), static_cast<double>(INT_MAX / 2));
  return {static_cast<int>(c), std::clamp(p - c * L, 0.0, L), false};
}

double LoopLength(const Tween& t) { return t.kind == Kind::Sequence ? t.length : t.duration; }

// The delay counts once, not per loop: a 0.5 s delay with 3 loops of 2 s makes 6.5 s.
double FullLength(const Tween& t) {
  if (t.loops < 0) return kForever;
  return t.delay + LoopLength(t) * t.loops;
}

void Goto(Tween& t, double pos) {
  if (t.kind == Kind::Sequence)
    GotoSequence(t, pos);
  else
    GotoTween(t, pos);
}

// Puts the start value back without firing callbacks. `started` stays true, so a replay uses the
// start value already read and does not call onStart again.
void Rewind(Tween& t) {
  if (t.kind == Kind::Sequence) {
    RewindSequence(t);
    return;
  }
  // Before the start there is no stored start value to restore.
  if (!t.started) return;
  t.elapsed = 0;
  t.lastLoop = 0;
  t.completed = false;
  if (OwnerAlive(t)) Apply(t, 0, 0.0);
}

void CompleteNow(Tween& t) {
  // An endless tween is cut to end with the loop it is in, which makes FullLength finite: during
  // loop index 4, `loops` becomes 5.
  if (t.loops < 0) t.loops = (t.kind == Kind::Sequence ? t.curLoop : t.lastLoop) + 1;
  Goto(t, FullLength(t));
  // Covers a Goto that returned before marking the completion, leaving the tween alive.
  if (t.alive && !t.completed && OwnerAlive(t)) {
    t.completed = true;
    Fire(t, &Tween::onComplete);
  }
}

void Kill(Tween& t, bool complete) {
  if (!t.alive) return;
  if (complete) {
    CompleteNow(t);
    // A completion callback may already have killed the tween.
    if (!t.alive) return;
  }
  // onKill has to come before Retire, since Fire refuses a tween that is no longer alive. Fire
  // also stays silent when the owner is gone.
  Fire(t, &Tween::onKill);
  Retire(t);
}

}  // namespace tween_internal

// ---------------------------------------------------------------- handle

using tween_internal::Resolve;
using tween_internal::Tween;

// Setters share one pattern: a dead handle resolves to null and changes nothing, and the handle is
// returned as its derived type, so a chain started on a SequenceRef keeps the sequence calls.
template <class Self>
Self BasicTweenRef<Self>::SetEase(Ease ease) {
  if (Tween* t = Resolve(slot_, gen_)) {
    t->ease = ease;
    // Progress prefers the curve whenever this flag is set, so it must be cleared for the last
    // SetEase to win.
    t->useCurve = false;
  }
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetEase(const AnimationCurve& curve) {
  if (Tween* t = Resolve(slot_, gen_)) {
    if (curve.empty()) {
      t->ease = Ease::Linear;  // content without a curve: plain progress
      t->useCurve = false;
    } else {
      t->curve = curve;
      t->useCurve = true;
    }
  }
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetDelay(float seconds) {
  // The delay is part of FullLength, which a sequence reads when the tween is placed; changing it
  // later would not move the entries after it.
  if (Tween* t = Resolve(slot_, gen_)) t->delay = std::max(0.f, seconds);
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetLoops(int loops, LoopType type) {
  if (Tween* t = Resolve(slot_, gen_)) {
    // Any negative count becomes -1 and 0 becomes 1, so `loops` is never 0.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    assert(!(t->nested && t->loops < 0) && "a tween inside a sequence cannot loop forever");
    // Where asserts are compiled out, one loop is used instead, because an endless entry would
    // give the timeline no end.
    if (t->nested && t->loops < 0) t->loops = 1;
    t->loopType = type;
  }
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetUpdate(bool unscaledTime) {
  if (Tween* t = Resolve(slot_, gen_)) t->unscaled = unscaledTime;
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetRelative(bool relative) {
  if (Tween* t = Resolve(slot_, gen_)) t->relative = relative;
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::SetTarget(Object* target) {
  if (Tween* t = Resolve(slot_, gen_)) {
    // Only the target changes; a transform or widget tween keeps its owner and is still bound to
    // it. Passing null removes the target binding alone.
    t->target = target;
    t->hasTarget = target != nullptr;
  }
  return static_cast<const Self&>(*this);
}

#define VOSTREL_TWEEN_CALLBACK(Name, field)                          \
  template <class Self>                                              \
  Self BasicTweenRef<Self>::Name(std::function<void()> fn) {         \
    if (Tween* t = Resolve(slot_, gen_)) t->field = std::move(fn);   \
    return static_cast<const Self&>(*this);                          \
  }
// Each call replaces the callback set before; they do not add up.
VOSTREL_TWEEN_CALLBACK(OnStart, onStart)
VOSTREL_TWEEN_CALLBACK(OnUpdate, onUpdate)
VOSTREL_TWEEN_CALLBACK(OnStepComplete, onStepComplete)
VOSTREL_TWEEN_CALLBACK(OnComplete, onComplete)
VOSTREL_TWEEN_CALLBACK(OnKill, onKill)
#undef VOSTREL_TWEEN_CALLBACK

template <class Self>
void BasicTweenRef<Self>::Kill(bool complete) {
  Tween* t = Resolve(slot_, gen_);
  if (!t) return;
  assert(!t->nested && "a tween inside a sequence is killed with its sequence");
  // The sequence still holds a pointer to the nested tween, so it must not be retired separately.
  if (t->nested) return;
  tween_internal::Busy busy;
  tween_internal::Kill(*t, complete);
}

template <class Self>
void BasicTweenRef<Self>::Complete() {
  Kill(true);
}

template <class Self>
Self BasicTweenRef<Self>::Pause() {
  // Only a flag: Goto does not look at it, so Complete also works on a paused tween.
  if (Tween* t = Resolve(slot_, gen_)) t->paused = true;
  return static_cast<const Self&>(*this);
}

template <class Self>
Self BasicTweenRef<Self>::Play() {
  if (Tween* t = Resolve(slot_, gen_)) t->paused = false;
  return static_cast<const Self&>(*this);
}

template <class Self>
bool BasicTweenRef<Self>::IsActive() const {
  return Resolve(slot_, gen_) != nullptr;
}

template <class Self>
bool BasicTweenRef<Self>::IsPlaying() const {
  const Tween* t = Resolve(slot_, gen_);
  return t && !t->paused;
}

template <class Self>
float BasicTweenRef<Self>::Elapsed(bool includeLoops) const {
  const Tween* t = Resolve(slot_, gen_);
  if (!t) return 0;
  double p = std::max(0.0, t->elapsed - t->delay);
  if (!includeLoops) {
    // The two kinds count loops in different fields. With a 1 s delay and 2 s loops, an `elapsed`
    // of 6 gives p = 5, and in loop 2 the result is 1. After the last loop the result is a full
    // loop length, not 0.
    const int loop = t->kind == tween_internal::Kind::Sequence ? t->curLoop : t->lastLoop;
    p = std::max(0.0, p - loop * tween_internal::LoopLength(*t));
  }
  return static_cast<float>(p);
}

template <class Self>
float BasicTweenRef<Self>::Duration(bool includeLoops) const {
  const Tween* t = Resolve(slot_, gen_);
  if (!t) return 0;
  // Unlike FullLength, the result leaves the delay out.
  const double L = tween_internal::LoopLength(*t);
  if (!includeLoops) return static_cast<float>(L);
  return t->loops < 0 ? -1.f : static_cast<float>(L * t->loops);
}

template <class Self>
TweenRef BasicTweenRef<Self>::AsTween() const {
  return TweenRef(slot_, gen_);
}

// The member bodies live in this source file, so other files can link to them only through these
// two instantiations. They must stay below all the definitions, and a new handle type needs its
// own line.
template class BasicTweenRef<TweenRef>;
template class BasicTweenRef<SequenceRef>;

// ---------------------------------------------------------------- factories

namespace {

using tween_internal::Kind;

TweenRef Handle(const Tween& t) { return TweenRef(t.slot, t.gen); }

// A tween writing to a transform: it belongs to the transform and is found by it.
TweenRef OnTransform(Kind kind, Transform* tf, int dims, float a, float b, float duration) {
  // The null check comes before Create, so a rejected call leaves no tween behind and returns an
  // empty handle.
  assert(tf && "tween on a null transform");
  if (!tf) return {};
  Tween& t = tween_internal::Create(kind);
  t.transform = tf;
  t.owner = tf;
  t.hasOwner = true;
  t.target = tf;
  t.hasTarget = true;
  // Says how many of the values are used; single-axis kinds ignore `b`.
  t.dims = dims;
  t.to[0] = a;
  t.to[1] = b;
  t.duration = std::max(0.f, duration);
  return Handle(t);
}

// Widgets are Components; a fade or tint then belongs to the widget. A bare implementer belongs to no one.
void BindWidget(Tween& t, Object* o) {
  // Without an owner both flags stay unset and OwnerAlive holds, so nothing ends the tween when
  // the implementer goes away.
  if (!o) return;
  t.owner = o;
  t.hasOwner = true;
  t.target = o;
  t.hasTarget = true;
}

}  // namespace

TweenRef DOMove(Transform* t, Vec2 world, float duration) {
  return OnTransform(Kind::Move, t, 2, world.x, world.y, duration);
}
TweenRef DOMoveX(Transform* t, float worldX, float duration) {
  return OnTransform(Kind::MoveX, t, 1, worldX, 0, duration);
}
TweenRef DOMoveY(Transform* t, float worldY, float duration) {
  return OnTransform(Kind::MoveY, t, 1, worldY, 0, duration);
}
TweenRef DOLocalMove(Transform* t, Vec2 local, float duration) {
  return OnTransform(Kind::LocalMove, t, 2, local.x, local.y, duration);
}
TweenRef DOLocalMoveX(Transform* t, float localX, float duration) {
  return OnTransform(Kind::LocalMoveX, t, 1, localX, 0, duration);
}
TweenRef DOLocalMoveY(Transform* t, float localY, float duration) {
  return OnTransform(Kind::LocalMoveY, t, 1, localY, 0, duration);
}
TweenRef DOAnchorPos(RectTransform* t, Vec2 anchored, float duration) {
  return OnTransform(Kind::AnchorPos, t, 2, anchored.x, anchored.y, duration);
}
TweenRef DOAnchorPosX(RectTransform* t, float x, float duration) {
  return OnTransform(Kind::AnchorPosX, t, 1, x, 0, duration);
}
TweenRef DOAnchorPosY(RectTransform* t, float y, float duration) {
  return OnTransform(Kind::AnchorPosY, t, 1, y, 0, duration);
}
TweenRef DOScale(Transform* t, Vec2 scale, float duration) {
  return OnTransform(Kind::Scale, t, 2, scale.x, scale.y, duration);
}
TweenRef DOScale(Transform* t, float scale, float duration) {
  return OnTransform(Kind::Scale, t, 2, scale, scale, duration);
}

TweenRef DOPunchScale(Transform* t, Vec2 punch, float duration, int vibrato, float elasticity) {
  TweenRef h = OnTransform(Kind::PunchScale, t, 2, punch.x, punch.y, duration);
  // Resolves to null when the transform was null, and the settings are skipped.
  if (Tween* r = Resolve(h.Slot(), h.Gen())) {
    r->ease = Ease::Linear;  // the wave carries its own shape
    // Swings per second times seconds: 10 over 0.5 s makes 5, while 10 over 0.05 s truncates to 0
    // and is raised to 2.
    r->punchSwings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * r->duration));
    r->elasticity = std::clamp(elasticity, 0.f, 1.f);
  }
  return h;
}

TweenRef DORotate(Transform* t, float z, float duration, RotateMode mode) {
  TweenRef h = OnTransform(Kind::Rotate, t, 1, z, 0, duration);
  // Setting the mode after creation is early enough, as Startup reads it only when the tween first
  // moves past its delay.
  if (Tween* r = Resolve(h.Slot(), h.Gen())) r->rotateMode = mode;
  return h;
}
TweenRef DOLocalRotate(Transform* t, float z, float duration, RotateMode mode) {
  TweenRef h = OnTransform(Kind::LocalRotate, t, 1, z, 0, duration);
  if (Tween* r = Resolve(h.Slot(), h.Gen())) r->rotateMode = mode;
  return h;
}

// The getter is called once, at the start, and a missing one counts as 0; a missing setter is
// skipped. There is no owner, so whatever the functions capture must outlive the tween unless
// SetTarget binds it.
TweenRef DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  Tween& t = tween_internal::Create(Kind::Float);
  t.getter = std::move(getter);
  t.setter = std::move(setter);
  t.dims = 1;
  t.to[0] = to;
  t.duration = std::max(0.f, duration);
  return Handle(t);
}

TweenRef DOFade(Fadable* f, float alpha, float duration) {
  assert(f && "fade of a null target");
  if (!f) return {};
  Tween& t = tween_internal::Create(Kind::Fade);
  t.fadable = f;
  // The cast goes sideways from the interface to the engine object and gives null when the
  // implementer is not one.
  BindWidget(t, dynamic_cast<Object*>(f));
  t.dims = 1;
  t.to[0] = alpha;
  t.duration = std::max(0.f, duration);
  return Handle(t);
}

TweenRef DOColor(Tintable* c, Color color, float duration) {
  assert(c && "colour tween of a null target");
  if (!c) return {};
  Tween& t = tween_internal::Create(Kind::Color);
  t.tintable = c;
  BindWidget(t, dynamic_cast<Object*>(c));
  t.dims = 4;
  t.to[0] = color.r, t.to[1] = color.g, t.to[2] = color.b, t.to[3] = color.a;
  t.duration = std::max(0.f, duration);
  return Handle(t);
}

TweenRef DelayedCall(float delay, std::function<void()> fn, bool unscaledTime) {
  Tween& t = tween_internal::Create(Kind::Delay);
  t.duration = std::max(0.f, delay);
  // The wait is the tween's duration and the call is its completion callback, so using OnComplete
  // on the returned handle replaces `fn`. A wait of 0 fires on the first tick.
  t.onComplete = std::move(fn);
  t.unscaled = unscaledTime;
  return Handle(t);
}

}  // namespace engine

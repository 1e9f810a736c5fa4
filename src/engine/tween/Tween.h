// Tween: one value animated from where it is to where it should go, over a duration.
//
//   DOLocalMoveY(knife->transform(), 0, 0.1f);                        // start value read when it starts
//   DOScale(t, 1.2f, 0.3f).SetEase(Ease::OutBounce).OnComplete([this] { Next(); });
//   DOLocalMoveY(t, 0.1f, 0.05f).SetLoops(2, LoopType::Yoyo);          // up and back once
//   DORotate(wheel, angle - 360 * k, 4, RotateMode::FastBeyond360).SetEase(Ease::OutCubic);
//   DOFloat([this] { return shown; }, [this](float v) { Show(v); }, 500, 1).SetTarget(this);
//
// A factory creates the tween playing; it first advances in the frame's tween phase (after routines) of
// the frame it was made in, or of the next frame when made inside that phase (from a tween callback). Its
// start value is read when it starts, after any delay. When it completes it is killed and its handle
// goes dead; a dead TweenRef is safe to keep and every call on it does nothing.
//
// Lifetime: a tween on a Transform belongs to that transform; DOFade/DOColor on a widget belong to the
// widget; SetTarget(obj) also binds the tween to obj. When an object a tween belongs to is destroyed, the
// tween is dropped at its next tick without writing and without calling any callback (not even OnKill).
// Main thread only.
//
// Sections: LoopType/RotateMode · BasicTweenRef (the fluent calls every tween and sequence has) ·
// TweenRef · factories.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Fadable.h"

namespace engine {

class Object;
class Transform;
class RectTransform;
class TweenRef;

// How a tween with several loops begins each new loop.
enum class LoopType {
  Restart,      // back to the start value
  Yoyo,         // plays backwards, then forwards again
  Incremental,  // continues from where the last loop ended (a tween only; sequences restart)
};

// How DORotate/DOLocalRotate read their target angle (degrees, counter-clockwise).
enum class RotateMode {
  Fast,           // the shortest way round to the same orientation (at most 180 degrees)
  FastBeyond360,  // literally to the given angle: 720 from 0 turns twice and ends at 720
  LocalAxisAdd,   // adds the angle to the current one
};

// The fluent calls shared by tweens and sequences; each returns the handle so calls chain. Calls that
// shape a tween (ease, delay, loops, relative, time mode) take effect only before it starts.
template <class Self>
class BasicTweenRef {
 public:
  // Progress shape (default OutQuad; Linear for a sequence, whose held tweens carry their own eases).
  Self SetEase(Ease ease);
  // Progress shaped by a keyframed curve whose key times span the tween (copied); an empty curve is Linear.
  Self SetEase(const AnimationCurve& curve);
  // Seconds to wait before starting (once, not per loop).
  Self SetDelay(float seconds);
  // Plays `loops` times (-1: forever; 0 counts as 1).
  Self SetLoops(int loops, LoopType type = LoopType::Restart);
  // true: runs on unscaled time, so it plays while the time scale is 0 (pause screens).
  Self SetUpdate(bool unscaledTime);
  // The end value is an offset from the start value.
  Self SetRelative(bool relative = true);
  // Tweens::Kill(target) finds it by this object instead of its default target, and it also ends with
  // this object (a transform or widget tween still ends with what it writes, too).
  Self SetTarget(Object* target);
  // Called once, when it starts after its delay.
  Self OnStart(std::function<void()> fn);
  // Called every tick after the new value was written.
  Self OnUpdate(std::function<void()> fn);
  // Called at the end of each loop.
  Self OnStepComplete(std::function<void()> fn);
  // Called once when it completes (never after the object it belongs to was destroyed).
  Self OnComplete(std::function<void()> fn);
  // Called once when it is killed or completes and is removed (never for a dropped tween).
  Self OnKill(std::function<void()> fn);
  // Stops and kills it; `complete`: first jumps to the end and calls OnComplete.
  void Kill(bool complete = false);
  // Jumps to the end, calls OnComplete and kills it (a forever-looping one ends at the end of its loop).
  void Complete();
  // Stops advancing until Play.
  Self Pause();
  // Resumes after Pause.
  Self Play();
  // Still alive (not completed, killed or dropped).
  bool IsActive() const;
  // Alive and not paused.
  bool IsPlaying() const;
  // Seconds played after the delay (including finished loops unless `includeLoops` is false).
  float Elapsed(bool includeLoops = true) const;
  // Length of one loop, or of all loops (-1 for a forever-looping tween).
  float Duration(bool includeLoops = true) const;
  // A plain TweenRef naming the same tween (a sequence can go into another sequence).
  TweenRef AsTween() const;

  explicit operator bool() const { return IsActive(); }
  bool operator==(const BasicTweenRef& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }

  // Engine internals: the tween's slot and generation.
  uint32_t Slot() const { return slot_; }
  uint32_t Gen() const { return gen_; }

 protected:
  BasicTweenRef() = default;
  BasicTweenRef(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;  // 0 never names a tween
};

class TweenRef : public BasicTweenRef<TweenRef> {
 public:
  TweenRef() = default;
  // Engine internals: names a tween by slot and generation.
  TweenRef(uint32_t slot, uint32_t gen) : BasicTweenRef(slot, gen) {}
};

// ---------------------------------------------------------------- factories
// Each returns the new tween (an empty handle when the target is null, a programmer error).

// World position to `world` (a RectTransform keeps its anchored position in step).
TweenRef DOMove(Transform* t, Vec2 world, float duration);
// World x or y only; the other axis stays free for other tweens.
TweenRef DOMoveX(Transform* t, float worldX, float duration);
TweenRef DOMoveY(Transform* t, float worldY, float duration);
// Local position (a RectTransform writes its anchored position to match).
TweenRef DOLocalMove(Transform* t, Vec2 local, float duration);
TweenRef DOLocalMoveX(Transform* t, float localX, float duration);
TweenRef DOLocalMoveY(Transform* t, float localY, float duration);
// A UI rect's anchored position.
TweenRef DOAnchorPos(RectTransform* t, Vec2 anchored, float duration);
TweenRef DOAnchorPosX(RectTransform* t, float x, float duration);
TweenRef DOAnchorPosY(RectTransform* t, float y, float duration);
// Local scale, per axis or uniform.
TweenRef DOScale(Transform* t, Vec2 scale, float duration);
TweenRef DOScale(Transform* t, float scale, float duration);
// Shakes the scale toward start + punch and back, `vibrato` swings a second (at least two), ending
// exactly at the start scale. `elasticity` 0..1: how far the swings go past the start the other way.
TweenRef DOPunchScale(Transform* t, Vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
// World rotation about z, in degrees. The angle is never wrapped: Fast ends at start + the shortest
// turn (e.g. 350 -> 10 ends at 370).
TweenRef DORotate(Transform* t, float z, float duration, RotateMode mode = RotateMode::Fast);
// Local rotation about z (the common case for a turning target).
TweenRef DOLocalRotate(Transform* t, float z, float duration, RotateMode mode = RotateMode::Fast);
// Any float through a getter and a setter (a counting label's number). Bind it with SetTarget.
TweenRef DOFloat(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
// Opacity of an image, text, canvas group or sprite.
TweenRef DOFade(Fadable* f, float alpha, float duration);
// Tint colour, alpha included.
TweenRef DOColor(Tintable* c, Color color, float duration);
// Calls `fn` once after `delay` seconds (scaled, or unscaled when `unscaledTime`): its OnComplete. Not
// bound to any object unless SetTarget is used, so it runs even after the screen that asked has closed.
TweenRef DelayedCall(float delay, std::function<void()> fn, bool unscaledTime = false);

}  // namespace engine

// Sequence: tweens, pauses and calls laid out on one timeline and played as one tween.
//
//   SequenceRef s = Sequence();
//   s.Append(DOLocalMoveX(line, -780, 10).SetEase(Ease::Linear));
//   s.InsertCallback(8, [this] { ++index; StartScroll(); });
//   s.SetUpdate(true).OnComplete(...);
//
// The sequence owns what it holds: a tween put into it leaves the frame's list, follows the sequence's
// clock (its own SetUpdate and Pause are ignored; its ease, delay and finite loops count) and dies with
// the sequence, without its OnKill. Its start value is read when the timeline first reaches it.
// Configure a tween before putting it in, and build the whole timeline before the sequence starts (the
// frame's tween phase after creation); adding later is a programmer error. A held tween whose object is
// destroyed goes quiet while the rest plays on; the sequence itself ends with the object given to its
// SetTarget. Calls fire when the playhead passes their time (in either direction of a Yoyo loop). A
// restarting loop puts the held tweens back to their start values and runs the calls again. Everything
// in BasicTweenRef (Tween.h) applies. Main thread only.
#pragma once
#include <functional>

#include "engine/tween/Tween.h"

namespace engine {

class SequenceRef : public BasicTweenRef<SequenceRef> {
 public:
  SequenceRef() = default;
  // Engine internals: names a sequence by slot and generation.
  SequenceRef(uint32_t slot, uint32_t gen) : BasicTweenRef(slot, gen) {}
  operator TweenRef() const { return AsTween(); }  // NOLINT: a sequence is a tween

  // Adds `t` at the end of the timeline.
  SequenceRef Append(TweenRef t);
  // Adds `t` at the start time of the tween added last, so both play together.
  SequenceRef Join(TweenRef t);
  // Adds `t` at `time` seconds into the timeline.
  SequenceRef Insert(float time, TweenRef t);
  // Adds `t` at the start, moving everything already there later by its length.
  SequenceRef Prepend(TweenRef t);
  // Adds a pause at the end.
  SequenceRef AppendInterval(float seconds);
  // Adds a call at the end of the timeline as it is now.
  SequenceRef AppendCallback(std::function<void()> fn);
  // Adds a call at `time` seconds into the timeline.
  SequenceRef InsertCallback(float time, std::function<void()> fn);
};

// A new, empty sequence, playing from the next tween phase.
SequenceRef Sequence();

}  // namespace engine

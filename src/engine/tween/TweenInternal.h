// Internal to engine/tween: the tween record, the pool that holds it and the playhead functions shared
// by Tween.cpp (single tweens), Sequence.cpp (timelines) and Tweens.cpp (the pool and the frame phase).
// Nothing outside engine/tween includes this.
//
// Records live in a pool of stable addresses and are recycled. A killed record is retired at once (its
// handles read dead) but only reset and reused once no tween code is running (the Busy depth is 0), so a
// callback that kills its own tween, or the sequence around it, never pulls memory from under the caller.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::tween_internal {

enum class Kind : uint8_t {
  Delay,  // writes nothing: a delayed call
  Move, MoveX, MoveY, LocalMove, LocalMoveX, LocalMoveY,
  AnchorPos, AnchorPosX, AnchorPosY,
  Scale, PunchScale,
  Rotate, LocalRotate,
  Float, Fade, Color,
  Sequence,
};

struct Tween;

// One entry of a sequence's timeline: a held tween or a call.
struct SeqItem {
  double at = 0;
  Tween* tween = nullptr;  // null: `call`
  std::function<void()> call;
};

constexpr double kForever = std::numeric_limits<double>::infinity();
// Slack on time comparisons: frame times are floats summed in doubles.
constexpr double kTimeEps = 1e-6;

struct Tween {
  uint32_t slot = 0;
  uint32_t gen = 0;  // 0 while retired or free: no handle matches
  bool alive = false;
  bool nested = false;  // held by a sequence
  bool started = false;
  bool completed = false;
  bool paused = false;
  bool unscaled = false;
  bool relative = false;
  bool useCurve = false;
  bool hasOwner = false;   // `owner` was given: the tween ends when it reads null
  bool hasTarget = false;  // likewise for `target`
  Kind kind = Kind::Delay;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  int loops = 1;  // -1: forever
  float duration = 0;
  float delay = 0;
  Ease ease = kDefaultEase;
  AnimationCurve curve;
  double elapsed = 0;  // playhead, delay included
  int lastLoop = 0;

  // What it writes.
  Ref<Transform> transform;
  Fadable* fadable = nullptr;
  Tintable* tintable = nullptr;
  Ref<Object> owner;   // the object written to
  Ref<Object> target;  // kill key and a second lifetime (defaults to owner)
  std::function<float()> getter;
  std::function<void(float)> setter;
  int dims = 0;  // 1, 2 or 4 components
  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};   // as given (an offset when relative)
  float end[4] = {0, 0, 0, 0};  // resolved when it starts
  int punchSwings = 2;
  float elasticity = 1;

  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // Sequence timeline.
  Tween* parent = nullptr;     // the sequence holding this one
  uint32_t epoch = 0;          // bumped on each playhead move, so a move re-entered from a call wins
  std::vector<SeqItem> items;  // ordered by `at` (stable)
  double length = 0;           // one loop
  double lastAt = 0;           // where Join puts the next tween
  int curLoop = 0;
  double curTl = -1;  // playhead inside the current loop; -1: before anything ran
};

// Depth guard for every entry point that may run callbacks; the outermost one recycles retired records.
class Busy {
 public:
  Busy();
  ~Busy();
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// ---- pool (Tweens.cpp) ----
// A fresh, alive, top-level record of `kind` in the frame's list.
Tween& Create(Kind kind);
// The live record a handle names, or null.
Tween* Resolve(uint32_t slot, uint32_t gen);
// Marks dead (handles read null), with what it holds; recycled later. No callbacks.
void Retire(Tween& t);

// ---- playhead (Tween.cpp) ----
// Whether the objects it belongs to still exist.
bool OwnerAlive(const Tween& t);
// Runs one of its callbacks; false when the tween died or lost its object meanwhile (stop there).
bool Fire(Tween& t, std::function<void()> Tween::*which);
// Eased progress of normalised time x in [0, 1] by the tween's ease or curve.
float Progress(const Tween& t, float x);
// One loop's length (a sequence's timeline, a tween's duration).
double LoopLength(const Tween& t);
// Delay plus every loop (kForever for a forever-looping tween).
double FullLength(const Tween& t);
// Where a playhead p (delay excluded) falls: which loop, how far into it, and whether that is the end.
struct Where {
  int loop;
  double local;  // seconds into that loop
  bool complete;
};
Where Locate(const Tween& t, double p);
// Moves the playhead to `pos` (delay included), writing values and firing callbacks on the way.
void Goto(Tween& t, double pos);
// Silently puts a started tween back to its start values and playhead (a restarting sequence loop).
void Rewind(Tween& t);
// Jumps a tween to its end and fires OnComplete (a forever loop ends at the end of its current loop).
void CompleteNow(Tween& t);
// Kills a top-level tween: optionally completes it, then OnKill, then retires it.
void Kill(Tween& t, bool complete);

// ---- timelines (Sequence.cpp) ----
void GotoSequence(Tween& s, double pos);
void RewindSequence(Tween& s);

}  // namespace engine::tween_internal

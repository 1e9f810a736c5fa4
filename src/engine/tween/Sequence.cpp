// Sequences: building the timeline, and walking its playhead across held tweens, calls and loops.
// Sections: timeline playhead · building.
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cassert>

#include "engine/tween/TweenInternal.h"

namespace engine {

namespace tween_internal {

namespace {

constexpr int kMaxLoopsPerTick = 1000;

bool Forward(const Tween& s, int loop) { return !(s.loopType == LoopType::Yoyo && (loop & 1)); }

// Where inside the timeline a point `local` seconds into loop `loop` lies (the sequence's ease applied).
double TimelineAt(const Tween& s, int loop, double local) {
  const double L = s.length;
  const float x = L > 0 ? static_cast<float>(local / L) : 1.f;
  const double tl = std::clamp(static_cast<double>(Progress(s, x)) * L, 0.0, L);
  return Forward(s, loop) ? tl : L - tl;
}

bool Current(const Tween& s, uint32_t epoch) { return s.alive && s.epoch == epoch && OwnerAlive(s); }

// Runs one timeline call; it is moved out meanwhile so a re-entered playhead cannot run it twice.
void FireItem(SeqItem& item) {
  if (!item.call) return;
  std::function<void()> fn = std::move(item.call);
  item.call = nullptr;
  fn();
  if (!item.call) item.call = std::move(fn);
}

void RewindItems(Tween& s) {
  for (size_t i = s.items.size(); i-- > 0;)
    if (s.items[i].tween) Rewind(*s.items[i].tween);
}

// Moves the playhead inside the current loop from `from` to `to` (either direction). Returns false when
// the sequence died or a call moved the playhead itself (that newer move has done the rest).
bool RunSegment(Tween& s, double from, double to, uint32_t epoch) {
  if (to >= from) {
    for (size_t i = 0; i < s.items.size(); ++i) {
      SeqItem& item = s.items[i];
      if (!item.tween) {
        if (from < item.at && item.at <= to) {
          s.curTl = item.at;  // a call that re-enters starts from here
          FireItem(item);
          if (!Current(s, epoch)) return false;
        }
        continue;
      }
      Tween& c = *item.tween;
      const double len = FullLength(c);
      if (to >= item.at && from < item.at + len) {
        Goto(c, std::clamp(to - item.at, 0.0, len));
        if (!Current(s, epoch)) return false;
      }
    }
  } else {
    // Backwards (a Yoyo loop): later entries first, so earlier ones have the last word on shared values.
    for (size_t i = s.items.size(); i-- > 0;) {
      SeqItem& item = s.items[i];
      if (!item.tween) {
        if (to <= item.at && item.at < from) {
          s.curTl = item.at;
          FireItem(item);
          if (!Current(s, epoch)) return false;
        }
        continue;
      }
      Tween& c = *item.tween;
      const double len = FullLength(c);
      if (from > item.at && to < item.at + len) {
        Goto(c, std::clamp(to - item.at, 0.0, len));
        if (!Current(s, epoch)) return false;
      }
    }
  }
  s.curTl = to;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- timeline playhead

void GotoSequence(Tween& s, double pos) {
  if (!OwnerAlive(s)) return;
  const double full = FullLength(s);
  pos = std::clamp(pos, 0.0, full);
  if (s.started && pos == s.elapsed && (s.completed || pos < full - kTimeEps)) return;
  const bool backwards = pos < s.elapsed;
  s.elapsed = pos;
  double p = pos - s.delay;
  if (p < -kTimeEps) return;
  p = std::max(0.0, p);
  const uint32_t epoch = ++s.epoch;
  if (!s.started) {
    s.started = true;
    s.curLoop = 0;
    s.curTl = -1;
    if (!Fire(s, &Tween::onStart) || !Current(s, epoch)) return;
  }
  const Where w = Locate(s, p);
  const double L = s.length;

  if (!backwards) {
    if (w.loop - s.curLoop > kMaxLoopsPerTick) {
      // A very short loop under a very long frame: skip ahead rather than walk every loop.
      s.curLoop = w.loop - kMaxLoopsPerTick;
      if (s.loopType != LoopType::Yoyo) RewindItems(s);
      s.curTl = s.loopType == LoopType::Yoyo ? (Forward(s, s.curLoop) ? 0 : L) : -1;
    }
    while (s.curLoop < w.loop) {
      if (!RunSegment(s, s.curTl, Forward(s, s.curLoop) ? L : 0, epoch)) return;
      if (!Fire(s, &Tween::onStepComplete) || !Current(s, epoch)) return;
      ++s.curLoop;
      if (s.loopType != LoopType::Yoyo) {
        // A restarting loop puts everything back to its start values and runs its calls again.
        RewindItems(s);
        s.curTl = -1;
      }
    }
    if (!RunSegment(s, s.curTl, TimelineAt(s, w.loop, w.local), epoch)) return;
    if (!Fire(s, &Tween::onUpdate) || !Current(s, epoch)) return;
    if (w.complete && !s.completed) {
      s.completed = true;
      if (!Fire(s, &Tween::onStepComplete) || !Current(s, epoch)) return;
      Fire(s, &Tween::onComplete);
    }
    return;
  }

  // Driven backwards by an outer sequence's Yoyo loop.
  while (s.curLoop > w.loop) {
    if (!RunSegment(s, s.curTl, Forward(s, s.curLoop) ? 0 : L, epoch)) return;
    --s.curLoop;
    s.curTl = Forward(s, s.curLoop) ? L : 0;
  }
  if (!RunSegment(s, s.curTl, TimelineAt(s, w.loop, w.local), epoch)) return;
  if (!w.complete) s.completed = false;
  Fire(s, &Tween::onUpdate);
}

void RewindSequence(Tween& s) {
  if (!s.started) return;
  ++s.epoch;
  RewindItems(s);
  s.elapsed = 0;
  s.curLoop = 0;
  s.curTl = -1;
  s.completed = false;
}

}  // namespace tween_internal

// ---------------------------------------------------------------- building

using tween_internal::Resolve;
using tween_internal::SeqItem;
using tween_internal::Tween;

namespace {

// The sequence a handle names, when it may still be built.
Tween* Building(uint32_t slot, uint32_t gen) {
  Tween* s = Resolve(slot, gen);
  if (!s) return nullptr;
  assert(s->kind == tween_internal::Kind::Sequence);
  assert(!s->started && "a sequence is built before it starts");
  return s->started ? nullptr : s;
}

// Takes `ref` out of the frame's list into sequence `s`; null when it cannot go in.
Tween* Adopt(Tween& s, TweenRef ref) {
  Tween* c = Resolve(ref.Slot(), ref.Gen());
  if (!c) return nullptr;  // a dead handle adds nothing
  bool cycle = false;
  for (Tween* p = &s; p; p = p->parent) cycle |= p == c;
  assert(!cycle && "a sequence cannot hold itself");
  assert(!c->nested && "the tween is already in a sequence");
  assert(!c->started && "a tween goes into a sequence before it starts");
  if (cycle || c->nested || c->started) return nullptr;
  assert(c->loops >= 0 && "a tween inside a sequence cannot loop forever");
  if (c->loops < 0) c->loops = 1;
  c->nested = true;
  c->parent = &s;
  return c;
}

// Inserts after every entry at or before `at`, so entries at one time keep the order they were added.
void Place(Tween& s, SeqItem item) {
  auto it = std::upper_bound(s.items.begin(), s.items.end(), item.at,
                             [](double at, const SeqItem& e) { return at < e.at; });
  const double end = item.at + (item.tween ? tween_internal::FullLength(*item.tween) : 0);
  s.items.insert(it, std::move(item));
  s.length = std::max(s.length, end);
}

void Shift(Tween& s, double by) {
  for (auto& item : s.items) item.at += by;
  s.length += by;
  s.lastAt += by;
}

}  // namespace

SequenceRef SequenceRef::Append(TweenRef t) {
  if (Tween* s = Building(slot_, gen_))
    if (Tween* c = Adopt(*s, t)) {
      s->lastAt = s->length;
      Place(*s, SeqItem{s->length, c, {}});
    }
  return *this;
}

SequenceRef SequenceRef::Join(TweenRef t) {
  if (Tween* s = Building(slot_, gen_))
    if (Tween* c = Adopt(*s, t)) Place(*s, SeqItem{s->lastAt, c, {}});
  return *this;
}

SequenceRef SequenceRef::Insert(float time, TweenRef t) {
  if (Tween* s = Building(slot_, gen_))
    if (Tween* c = Adopt(*s, t)) {
      s->lastAt = std::max(0.f, time);
      Place(*s, SeqItem{s->lastAt, c, {}});
    }
  return *this;
}

SequenceRef SequenceRef::Prepend(TweenRef t) {
  if (Tween* s = Building(slot_, gen_))
    if (Tween* c = Adopt(*s, t)) {
      Shift(*s, tween_internal::FullLength(*c));
      s->lastAt = 0;
      s->items.insert(s->items.begin(), SeqItem{0, c, {}});
    }
  return *this;
}

SequenceRef SequenceRef::AppendInterval(float seconds) {
  if (Tween* s = Building(slot_, gen_)) s->length += std::max(0.f, seconds);
  return *this;
}

SequenceRef SequenceRef::AppendCallback(std::function<void()> fn) {
  if (Tween* s = Building(slot_, gen_)) Place(*s, SeqItem{s->length, nullptr, std::move(fn)});
  return *this;
}

SequenceRef SequenceRef::InsertCallback(float time, std::function<void()> fn) {
  if (Tween* s = Building(slot_, gen_)) Place(*s, SeqItem{std::max(0.f, time), nullptr, std::move(fn)});
  return *this;
}

SequenceRef Sequence() {
  Tween& s = tween_internal::Create(tween_internal::Kind::Sequence);
  s.ease = Ease::Linear;  // a timeline keeps its own time; its tweens carry the eases
  return SequenceRef(s.slot, s.gen);
}

}  // namespace engine

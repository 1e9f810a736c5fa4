// The tween pool and the frame's tween phase. Sections: pool · frame phase · queries and kills.
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/TweenInternal.h"

namespace engine {

using tween_internal::Tween;

namespace {

struct Pool {
  std::vector<std::unique_ptr<Tween>> records;  // stable addresses; index == slot
  std::vector<uint32_t> free;                   // slots ready for reuse
  std::vector<uint32_t> active;                 // the frame's list: top-level tweens in creation order
  std::vector<uint32_t> listed;                 // 1 while the slot appears in `active`
  std::vector<uint32_t> retired;                // dead, waiting to be reset
  uint32_t nextGen = 0;                         // never reset, so an old handle never names a new tween
  int depth = 0;                                // Busy nesting
  bool purging = false;
  std::weak_ptr<int> installed;  // alive while the current World's hook holds it
};

Pool g;

uint32_t NextGen() {
  if (++g.nextGen == 0) ++g.nextGen;
  return g.nextGen;
}

// Back to a blank record, keeping the vectors' capacity so reuse does not allocate.
void ResetRecord(Tween& t) {
  std::vector<tween_internal::SeqItem> items = std::move(t.items);
  AnimationCurve curve = std::move(t.curve);
  const uint32_t slot = t.slot;
  t = Tween{};  // callbacks' captures are destroyed here, never called
  items.clear();
  t.items = std::move(items);
  t.curve = std::move(curve);
  t.slot = slot;
}

// Recycles retired records once no tween code is running.
void Purge() {
  if (g.depth > 0 || g.purging) return;
  g.purging = true;
  // Compact the frame's list first, so a recycled slot is never listed twice.
  auto& a = g.active;
  a.erase(std::remove_if(a.begin(), a.end(),
                         [](uint32_t i) {
                           const Tween& t = *g.records[i];
                           const bool drop = !t.alive || t.nested;
                           if (drop) g.listed[i] = 0;
                           return drop;
                         }),
          a.end());
  while (!g.retired.empty()) {
    const uint32_t i = g.retired.back();
    g.retired.pop_back();
    ResetRecord(*g.records[i]);
    g.free.push_back(i);
  }
  g.purging = false;
}

// Drops every record without callbacks (the World went away, or Shutdown).
void DropAll() {
  assert(g.depth == 0 && "tweens cannot be dropped from inside a tween callback");
  auto records = std::move(g.records);
  g.records.clear();
  std::vector<uint32_t>().swap(g.free);
  std::vector<uint32_t>().swap(g.active);
  std::vector<uint32_t>().swap(g.listed);
  std::vector<uint32_t>().swap(g.retired);
  records.clear();
}

}  // namespace

// ---------------------------------------------------------------- pool

namespace tween_internal {

Busy::Busy() { ++g.depth; }
Busy::~Busy() {
  if (--g.depth == 0) Purge();
}

Tween& Create(Kind kind) {
  if (g.installed.expired() && World::Exists()) Tweens::Install(World::Get());
  uint32_t i;
  if (!g.free.empty()) {
    i = g.free.back();
    g.free.pop_back();
  } else {
    i = static_cast<uint32_t>(g.records.size());
    g.records.push_back(std::make_unique<Tween>());
    g.records.back()->slot = i;
    g.listed.push_back(0);
  }
  Tween& t = *g.records[i];
  t.kind = kind;
  t.alive = true;
  t.gen = NextGen();
  if (!g.listed[i]) {
    g.active.push_back(i);
    g.listed[i] = 1;
  }
  return t;
}

Tween* Resolve(uint32_t slot, uint32_t gen) {
  if (gen == 0 || slot >= g.records.size()) return nullptr;
  Tween* t = g.records[slot].get();
  return t->alive && t->gen == gen ? t : nullptr;
}

void Retire(Tween& t) {
  if (!t.alive) return;
  t.alive = false;
  t.gen = 0;
  for (auto& item : t.items)
    if (item.tween) Retire(*item.tween);
  g.retired.push_back(t.slot);
}

}  // namespace tween_internal

// ---------------------------------------------------------------- frame phase

void Tweens::Install(World& world) {
  if (!g.installed.expired()) return;
  // The token lives inside the world's hook: when the World (and so its hooks) is destroyed, its tweens
  // go with it, because they point into objects that are gone.
  std::shared_ptr<int> token(new int(0), [](int* p) {
    delete p;
    DropAll();
  });
  g.installed = token;
  FrameHooks& hooks = world.Hooks();
  auto prev = hooks.tweens;
  hooks.tweens = [prev, token] {
    if (prev) prev();
    Tweens::Update();
  };
}

void Tweens::Update() {
  assert(g.depth == 0 && "the tween phase does not nest");
  tween_internal::Busy busy;
  // Tweens made by callbacks during this loop sit past `n` and first advance next frame.
  const size_t n = g.active.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *g.records[g.active[i]];
    if (!t.alive || t.nested) continue;
    if (!tween_internal::OwnerAlive(t)) {
      tween_internal::Retire(t);  // its object is gone: dropped without a word
      continue;
    }
    if (t.paused) continue;
    const float dt = t.unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    tween_internal::Goto(t, t.elapsed + dt);
    if (!t.alive) continue;
    if (!tween_internal::OwnerAlive(t)) {
      tween_internal::Retire(t);
      continue;
    }
    if (t.completed) {
      tween_internal::Fire(t, &Tween::onKill);
      tween_internal::Retire(t);
    }
  }
}

// ---------------------------------------------------------------- queries and kills

int Tweens::Kill(Object* target, bool complete) {
  if (!target) return 0;
  const Ref<Object> key(target);
  tween_internal::Busy busy;
  int killed = 0;
  const size_t n = g.active.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *g.records[g.active[i]];
    if (t.alive && !t.nested && t.hasTarget && t.target == key) {
      tween_internal::Kill(t, complete);
      ++killed;
    }
  }
  return killed;
}

int Tweens::KillAll(bool complete) {
  tween_internal::Busy busy;
  int killed = 0;
  const size_t n = g.active.size();
  for (size_t i = 0; i < n; ++i) {
    Tween& t = *g.records[g.active[i]];
    if (t.alive && !t.nested) {
      tween_internal::Kill(t, complete);
      ++killed;
    }
  }
  return killed;
}

bool Tweens::IsTweening(Object* target) {
  if (!target) return false;
  const Ref<Object> key(target);
  for (uint32_t i : g.active) {
    const Tween& t = *g.records[i];
    if (t.alive && !t.nested && t.hasTarget && t.target == key && tween_internal::OwnerAlive(t)) return true;
  }
  return false;
}

int Tweens::Count() {
  int n = 0;
  for (uint32_t i : g.active) {
    const Tween& t = *g.records[i];
    if (t.alive && !t.nested) ++n;
  }
  return n;
}

void Tweens::Shutdown() { DropAll(); }

}  // namespace engine

#include "platform/GameContext.h"

#include <cstdio>
#include <cstdlib>

namespace {
// static: the context of the running game; replaced by GameContext::NewGame (the game state is in it)
std::atomic<GameContext*> g_current{nullptr};
// static: hands out the slot numbers of the slot types, one per type for the process; holds no game state
std::atomic<std::size_t> g_nextSlotId{0};
}  // namespace

GameContext::~GameContext() {
  // The last made first: a slot made while another was in use may refer to it.
  std::lock_guard<std::recursive_mutex> g(mu_);
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    void* p = slots_[it->id].exchange(nullptr, std::memory_order_acq_rel);
    it->destroy(p);
  }
  order_.clear();
}

std::size_t GameContext::Size() const {
  std::lock_guard<std::recursive_mutex> g(mu_);
  return order_.size();
}

std::size_t GameContext::NextSlotId() {
  const std::size_t id = g_nextSlotId.fetch_add(1, std::memory_order_relaxed);
  if (id >= kMaxSlots) {
    std::fprintf(stderr, "GameContext: more than %zu slot types; raise kMaxSlots\n", kMaxSlots);
    std::abort();
  }
  return id;
}

void* GameContext::Make(std::size_t id, void* (*make)(), void (*destroy)(void*)) {
  std::lock_guard<std::recursive_mutex> g(mu_);
  if (void* p = slots_[id].load(std::memory_order_acquire)) return p;  // made by another thread meanwhile
  void* p = make();
  order_.push_back({id, destroy});
  slots_[id].store(p, std::memory_order_release);
  return p;
}

GameContext& GameContext::Current() {
  if (GameContext* c = g_current.load(std::memory_order_acquire)) return *c;
  auto* fresh = new GameContext();
  GameContext* expected = nullptr;
  if (!g_current.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) {
    delete fresh;
    return *expected;
  }
  return *fresh;
}

void GameContext::NewGame() {
  // The new one is current before the old one goes: whatever a slot's destructor reaches lands in the
  // new game, never in a half-destroyed one.
  GameContext* old = g_current.exchange(new GameContext(), std::memory_order_acq_rel);
  delete old;
}

#include "engine/core/Object.h"

#include <cassert>

namespace engine {
namespace {
struct Slot {
  Object* ptr = nullptr;
  uint32_t gen = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<uint32_t> free;
  size_t live = 0;
};
Table& T() {
  static Table t;
  return t;
}
}  // namespace

Object::Object() {
  auto& t = T();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[slot_].ptr = this;
  gen_ = t.slots[slot_].gen;
  ++t.live;
}

Object::~Object() {
  auto& t = T();
  auto& s = t.slots[slot_];
  assert(s.ptr == this);
  s.ptr = nullptr;
  if (++s.gen == 0) s.gen = 1;  // 0 is reserved for "no object"
  t.free.push_back(slot_);
  --t.live;
}

Object* Object::Resolve(uint32_t slot, uint32_t gen) {
  auto& t = T();
  if (slot >= t.slots.size()) return nullptr;
  const auto& s = t.slots[slot];
  return s.gen == gen ? s.ptr : nullptr;
}

size_t Object::LiveCount() { return T().live; }

}  // namespace engine

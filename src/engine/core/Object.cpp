/*
 * Gives each Object a slot in one growing table and takes it back on destruction, raising the
 * slot's generation so that old handles stop matching. Freed slots are reused, latest first,
 * before the table grows. No lock guards this state.
 */
#include "engine/core/Object.h"

#include <cassert>

namespace engine {
namespace object_internal {
Slot* g_slots = nullptr;
uint32_t g_slotCount = 0;
}  // namespace object_internal

namespace {
using object_internal::Slot;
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
    // push_back may move the slots, so the pointer and count used by the inline Resolve must be
    // refreshed after it.
    object_internal::g_slots = t.slots.data();
    object_internal::g_slotCount = static_cast<uint32_t>(t.slots.size());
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

size_t Object::LiveCount() { return T().live; }

}  // namespace engine

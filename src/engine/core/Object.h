// Object identity and weak handles.
//
// Every GameObject and Component is an engine::Object with a slot in one table. A Ref<T> names an object
// by (slot, generation): once the object is gone the slot's generation moves on and every Ref to it reads
// as null, so code never holds a dangling pointer. Static `instance` fields of scene components are Refs.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;
namespace object_internal {
struct Slot {
  Object* ptr = nullptr;
  uint32_t gen = 1;
};
// The slot table. Read on every Ref access, so lookups are inline; written only by Object itself.
extern Slot* g_slots;
extern uint32_t g_slotCount;
}  // namespace object_internal

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  uint32_t SlotIndex() const { return slot_; }
  uint32_t Generation() const { return gen_; }
  // Looks up a live object by slot and generation (null when gone).
  static Object* Resolve(uint32_t slot, uint32_t gen) {
    if (slot >= object_internal::g_slotCount) return nullptr;
    const object_internal::Slot& s = object_internal::g_slots[slot];
    return s.gen == gen ? s.ptr : nullptr;
  }
  // Number of live objects (tests, leak checks).
  static size_t LiveCount();

 private:
  uint32_t slot_;
  uint32_t gen_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit from a raw pointer is the common case
    if (p) {
      slot_ = p->SlotIndex();
      gen_ = p->Generation();
    }
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}
  T* Get() const {
    if (gen_ == 0) return nullptr;
    return static_cast<T*>(Object::Resolve(slot_, gen_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  void Reset() { slot_ = gen_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;  // 0 never names a live object
};

}  // namespace engine

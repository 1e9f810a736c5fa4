// GameContext: the state of one running game, in typed slots.
//
// Every folder that keeps state for the whole of a game (the run's values, the collected box amounts,
// the cash-out bridge, the tier tables, the native bridge's events, the analytics sinks, the ad
// requests, the switches, the event channels, the hooks, the backend settings, the native message
// queue ...) keeps it in a struct of its own and asks the context for it: `GameContext::Current().Get<
// BonusState>()` makes the slot on first use and returns the same object until the context goes. The
// context knows no slot type; a folder names only its own structs, so it sits here, below every folder
// that owns game state.
//
// A new game is a new context (NewGame): the current one is destroyed with all its slots, in the
// reverse order of their creation, and an empty one takes its place, so nothing of the last game can
// be left over. What stays static outside it is an installed service, a lock, an engine cache or a weak
// handle of a live object, each with its reason.
//
// GameContextField<Slot, &Slot::member> is the constant stand-in for a static field of a class whose
// value now lives in a slot: it reads and writes the current context's member, so `GameConst::IsTest =
// true` keeps its spelling. A class-typed member is reached with `->`.
//
// Threads: Get may be called from any thread (the native side posts from its own); making a slot is
// locked, finding one is a single atomic read. NewGame runs on the main thread while no other thread
// reaches the context and no World steps.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

class GameContext {
 public:
  GameContext() = default;
  // Destroys the slots, the last made first.
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  // The slot of type T, made (value-initialised) on first use.
  template <class T>
  T& Get() {
    const std::size_t id = SlotId<T>();
    if (void* p = slots_[id].load(std::memory_order_acquire)) return *static_cast<T*>(p);
    return *static_cast<T*>(Make(id, [] { return static_cast<void*>(new T()); },
                                 [](void* p) { delete static_cast<T*>(p); }));
  }
  // The slot of type T when it was made, else null (nothing is made).
  template <class T>
  T* Find() const {
    return static_cast<T*>(slots_[SlotId<T>()].load(std::memory_order_acquire));
  }
  // One folder's part of the game back to a fresh value (the slot keeps its place and its rank in the
  // destruction order). For the folders' own "clear" calls; a new game needs none of them.
  template <class T>
  void Reset() {
    T fresh{};
    Get<T>() = std::move(fresh);
  }
  // How many slots this context has made (tests).
  std::size_t Size() const;

  // The context of the running game (made on first use).
  static GameContext& Current();
  // A new game: the current context destroyed, an empty one made current.
  static void NewGame();

 private:
  static constexpr std::size_t kMaxSlots = 96;
  template <class T>
  static std::size_t SlotId() {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "a slot is a plain type");
    static const std::size_t id = NextSlotId();
    return id;
  }
  static std::size_t NextSlotId();
  void* Make(std::size_t id, void* (*make)(), void (*destroy)(void*));

  struct Made {
    std::size_t id;
    void (*destroy)(void*);
  };
  std::array<std::atomic<void*>, kMaxSlots> slots_{};
  std::vector<Made> order_;  // creation order
  mutable std::recursive_mutex mu_;  // recursive: a slot being made may ask for another
};

// A static field's name for member `M` of slot `Slot` of the current context (see above).
template <class Slot, auto M>
class GameContextField {
 public:
  using T = std::remove_reference_t<decltype(std::declval<Slot&>().*M)>;

  static T& get() { return GameContext::Current().Get<Slot>().*M; }
  operator T&() const { return get(); }  // NOLINT: reads as the field it stands for
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  // A callable or testable member (a std::function) reads as one.
  explicit operator bool() const
    requires(std::is_class_v<T> && std::is_constructible_v<bool, const T&>)
  {
    return static_cast<bool>(get());
  }
  template <class... A>
  decltype(auto) operator()(A&&... a) const {
    return get()(std::forward<A>(a)...);
  }
  template <class K>
  decltype(auto) operator[](K&& k) const {
    return get()[std::forward<K>(k)];
  }

  T& operator=(T v) const { return get() = std::move(v); }
  template <class V>
  T& operator+=(V&& v) const {
    return get() += std::forward<V>(v);
  }
  template <class V>
  T& operator-=(V&& v) const {
    return get() -= std::forward<V>(v);
  }
  T& operator++() const { return ++get(); }
  T operator++(int) const { return get()++; }
  T& operator--() const { return --get(); }
  T operator--(int) const { return get()--; }

  // A class-typed field compares with its value type (a number compares through the conversion).
  friend bool operator==(const GameContextField&, const T& v)
    requires(!std::is_arithmetic_v<T>)
  {
    return get() == v;
  }
};

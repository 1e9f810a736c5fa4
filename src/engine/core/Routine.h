// Routine: a timed sequence written as a C++20 coroutine, owned by a Component.
//
//   Routine Knife::Fly(float speed) {        // member function, or inputs taken by value
//     co_await Seconds(0.5f);                // scaled time: stops while the time scale is 0
//     co_await RealSeconds(1);               // unscaled time
//     co_await Until([this] { return ready; });
//     co_await NextFrame();
//     co_await OtherRoutine();               // runs a nested routine to its end
//   }
//   StartCoroutine(Fly(3));
//
// A routine runs its first step inside StartCoroutine, later steps in the frame's routine phase. It ends
// when its body returns, when its owner is destroyed or disabled, or by StopCoroutine/StopAllCoroutines.
// Never capture references to locals of the caller in a routine: they are gone by its next step.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

using RoutineId = uint64_t;

enum class WaitKind { None, Scaled, Real, Until, NextFrame, Child };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double remaining = 0;
    std::function<bool()> pred;
    std::coroutine_handle<promise_type> child;  // a nested routine this one waits for

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  bool Valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine from another routine runs it as a nested step.
  bool await_ready() const noexcept { return !h_; }
  void await_suspend(Handle parent) noexcept {
    parent.promise().wait = WaitKind::Child;
    parent.promise().child = Release();
  }
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

struct Seconds {
  double t;
  explicit Seconds(double s) : t(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Scaled;
    h.promise().remaining = t;
  }
  void await_resume() const noexcept {}
};

struct RealSeconds {
  double t;
  explicit RealSeconds(double s) : t(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Real;
    h.promise().remaining = t;
  }
  void await_resume() const noexcept {}
};

struct Until {
  std::function<bool()> pred;
  explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = WaitKind::Until;
    h.promise().pred = std::move(pred);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};

}  // namespace engine

/*
 * Turns a delayed call into a coroutine started on the owning component; delay and task are passed
 * by value, so the coroutine keeps its own copies across the wait.
 */
#include "foundation/Timer.h"

#include <cassert>

#include "engine/core/Routine.h"

namespace {
engine::Routine RunAfter(float delay, Timer::Task task) {
  co_await engine::Seconds(delay);
  if (task) task();
}
}  // namespace

void Timer::Schedule(engine::Component* _behaviour, float delay, Task task) {
  assert(_behaviour && "Timer::Schedule needs the component that drives the call");
  if (!_behaviour) return;
  behaviour = _behaviour;
  _behaviour->StartCoroutine(RunAfter(delay, std::move(task)));
}

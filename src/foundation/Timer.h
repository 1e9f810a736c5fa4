// Timer: a one-shot delayed call driven by a component.
//
// Schedule(owner, 0.5f, task) runs `task` once after 0.5 s of scaled game time (a paused game delays it),
// on the main thread, as a routine of `owner`: if the owner is destroyed (or disabled) first, the call
// never happens. Used by the tutorial and the heart-loss animation. Main thread only.
#pragma once
#include <functional>

#include "engine/core/Component.h"

class Timer {
 public:
  using Task = std::function<void()>;

  // The component on whose behalf the last delayed call was started.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<engine::Component> behaviour;

  // Any component: runs `task` after `delay` scaled seconds, unless `_behaviour` goes first.
  static void Schedule(engine::Component* _behaviour, float delay, Task task);
};

// MainThread: the task queue other threads use to hand work to the main thread.
//
// PostTask may be called from any thread: it queues (handler, arg) under one re-entrant lock. The
// component drains the queue on the main thread, one task per frame, running the handler while it holds
// the lock, so a handler may post more tasks (they run on later frames). Only the most recently created
// MainThread drains; without one, PostTask logs "PostTask failed because instance_ is null" and drops the
// task. Tasks still queued when that component is destroyed are never run. The one caller is the
// native cash-out bridge, whose SDK calls back on its own thread.
#pragma once
#include <atomic>
#include <any>
#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/Component.h"

class MainThread : public engine::Component {
 public:
  struct Task {
    std::function<void(const std::any&)> handler;
    std::any arg;
  };

  // The most recently created MainThread (null once destroyed). Main thread only; workers use PostTask.
  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<MainThread> instance_;

  // Any thread: queues `handler(arg)` for the main thread.
  static void PostTask(std::any arg, std::function<void(const std::any&)> handler);
  // Tasks waiting (tests, debug panel). Any thread.
  static size_t Pending();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // static: a lock or flag shared by the threads; it holds no game state
  static inline std::recursive_mutex lock_;

  // static: tasks posted for the main thread; emptied when the draining MainThread is destroyed
  static inline std::deque<Task> tasksQueue;
  // static: tasksQueue's length, written under lock_ with it: the frame's "anything there?" without the lock
  static inline std::atomic<size_t> queued_{0};
  // The draining instance as the workers see it: set and cleared under the lock (never dereferenced
  // off the main thread).
  static inline const MainThread* live_ = nullptr;
};

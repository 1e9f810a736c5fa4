#include "foundation/MainThread.h"

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/record/Recording.h"

#include <algorithm>

VOSTREL_COMPONENT(MainThread, "MainThread");

void MainThread::PostTask(std::any arg, std::function<void(const std::any&)> handler) {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (!live_) {
    engine::Log::Debug("PostTask failed because instance_ is null");
    return;
  }
  tasksQueue.push_back(Task{std::move(handler), std::move(arg)});
  queued_.store(tasksQueue.size(), std::memory_order_release);
}

size_t MainThread::Pending() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  return tasksQueue.size();
}

void MainThread::Awake() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  // A newer instance takes over draining; tasks already queued stay queued and run in order.
  live_ = this;
  instance_ = this;
}

void MainThread::Update() {
  if (live_ != this) return;
  // Tasks come from other threads, on whatever frame they finish: a recording keeps the frame each was
  // taken on, and playback takes it on that frame again.
  const size_t take = engine::Recording::Admit(
      "main", [] { return std::min<size_t>(queued_.load(std::memory_order_acquire), 1); });
  if (take == 0) return;
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (live_ != this || tasksQueue.empty()) return;
  Task task = std::move(tasksQueue.front());
  tasksQueue.pop_front();
  queued_.store(tasksQueue.size(), std::memory_order_release);
  if (task.handler) task.handler(task.arg);
}

void MainThread::OnDestroy() {
  std::lock_guard<std::recursive_mutex> hold(lock_);
  if (live_ != this) return;
  live_ = nullptr;
  tasksQueue.clear();
  queued_.store(0, std::memory_order_release);
}

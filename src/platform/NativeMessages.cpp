#include "platform/NativeMessages.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace {
struct Mail {
  std::string object, method, param;
};
std::mutex& Lock() {
  // static: a lock or flag shared by the threads; it holds no game state
  static std::mutex m;
  return m;
}
// static: Queue()'s length, written under Lock() with it: Drain's "anything there?" without the lock
std::atomic<size_t> g_queued{0};
std::deque<Mail>& Queue() {
  // static: the native side's message queue; emptied by the app reset (NativeMessages::Clear)
  static std::deque<Mail> q;
  return q;
}
}  // namespace

void NativeMessages::Post(const std::string& objectName, const std::string& method, const std::string& param) {
  std::lock_guard<std::mutex> g(Lock());
  Queue().push_back({objectName, method, param});
  g_queued.store(Queue().size(), std::memory_order_release);
}

void NativeMessages::Drain(const std::string& objectName,
                           const std::function<void(const std::string&, const std::string&)>& deliver) {
  // Take this object's mail out under the lock, deliver without it: a handler may post again.
  if (g_queued.load(std::memory_order_acquire) == 0) return;
  std::deque<Mail> mine;
  {
    std::lock_guard<std::mutex> g(Lock());
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();) {
      if (it->object == objectName) {
        mine.push_back(std::move(*it));
        it = q.erase(it);
      } else {
        ++it;
      }
    }
    g_queued.store(q.size(), std::memory_order_release);
  }
  for (auto& m : mine)
    if (deliver) deliver(m.method, m.param);
}

size_t NativeMessages::Pending(const std::string& objectName) {
  std::lock_guard<std::mutex> g(Lock());
  size_t n = 0;
  for (auto& m : Queue())
    if (m.object == objectName) ++n;
  return n;
}

void NativeMessages::Clear() {
  std::lock_guard<std::mutex> g(Lock());
  Queue().clear();
  g_queued.store(0, std::memory_order_release);
}

#include "platform/NativeMessages.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/GameContext.h"

namespace {
struct Mail {
  std::string object, method, param;
};
std::mutex& Lock() {
  // static: a lock or flag shared by the threads; it holds no game state
  static std::mutex m;
  return m;
}
// The mail of the running game (a slot of the game context); read and written under Lock().
struct Mailbox {
  std::deque<Mail> q;
  std::atomic<size_t> queued{0};  // q's length, written under Lock() with it: Drain's check without the lock
};
Mailbox& Box() { return GameContext::Current().Get<Mailbox>(); }
}  // namespace

void NativeMessages::Post(const std::string& objectName, const std::string& method, const std::string& param) {
  std::lock_guard<std::mutex> g(Lock());
  Mailbox& box = Box();
  box.q.push_back({objectName, method, param});
  box.queued.store(box.q.size(), std::memory_order_release);
}

void NativeMessages::Drain(const std::string& objectName,
                           const std::function<void(const std::string&, const std::string&)>& deliver) {
  // Take this object's mail out under the lock, deliver without it: a handler may post again.
  Mailbox& box = Box();
  if (box.queued.load(std::memory_order_acquire) == 0) return;
  std::deque<Mail> mine;
  {
    std::lock_guard<std::mutex> g(Lock());
    auto& q = box.q;
    for (auto it = q.begin(); it != q.end();) {
      if (it->object == objectName) {
        mine.push_back(std::move(*it));
        it = q.erase(it);
      } else {
        ++it;
      }
    }
    box.queued.store(q.size(), std::memory_order_release);
  }
  for (auto& m : mine)
    if (deliver) deliver(m.method, m.param);
}

size_t NativeMessages::Pending(const std::string& objectName) {
  std::lock_guard<std::mutex> g(Lock());
  size_t n = 0;
  for (auto& m : Box().q)
    if (m.object == objectName) ++n;
  return n;
}

void NativeMessages::Clear() {
  std::lock_guard<std::mutex> g(Lock());
  Mailbox& box = Box();
  box.q.clear();
  box.queued.store(0, std::memory_order_release);
}

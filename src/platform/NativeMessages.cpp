#include "platform/NativeMessages.h"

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
};
std::deque<Mail>& Queue() { return GameContext::Current().Get<Mailbox>().q; }
}  // namespace

void NativeMessages::Post(const std::string& objectName, const std::string& method, const std::string& param) {
  std::lock_guard<std::mutex> g(Lock());
  Queue().push_back({objectName, method, param});
}

void NativeMessages::Drain(const std::string& objectName,
                           const std::function<void(const std::string&, const std::string&)>& deliver) {
  // Take this object's mail out under the lock, deliver without it: a handler may post again.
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
}

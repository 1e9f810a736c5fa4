// NativeEvent<Args...>: an event of the native bridge — an ordered list of handlers, all called in order
// of subscription. Adding or removing replaces the list (copy-on-write), so a list being called is never
// changed underneath: a handler that subscribes or unsubscribes takes effect from the next raise.
// Main thread only (the bridge raises its events there).
#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

template <class... Args>
class NativeEvent {
 public:
  using Handler = std::function<void(Args...)>;

  // Any subscriber: appends `h`; returns the id that removes it.
  int Add(Handler h) {
    auto next = std::make_shared<List>(list_ ? *list_ : List{});
    next->push_back({++lastId_, std::move(h)});
    list_ = std::move(next);
    return lastId_;
  }
  // Removes the handler `id` gave back from Add; unknown ids do nothing.
  void Remove(int id) {
    if (!list_) return;
    auto next = std::make_shared<List>();
    for (auto& e : *list_)
      if (e.first != id) next->push_back(e);
    list_ = next->empty() ? nullptr : std::move(next);
  }
  // Tests and shut-down: drops every handler.
  void Clear() { list_.reset(); }
  // The bridge: calls every handler in subscription order (a snapshot of the list).
  void Invoke(Args... args) const {
    auto snapshot = list_;
    if (!snapshot) return;
    for (auto& e : *snapshot)
      if (e.second) e.second(args...);
  }

 private:
  using List = std::vector<std::pair<int, Handler>>;
  std::shared_ptr<const List> list_;
  int lastId_ = 0;
};

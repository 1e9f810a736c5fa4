// Callbacks: a list of listeners a widget calls (a button's onClick, a toggle's onValueChanged).
//
// Listeners are plain std::functions added by game code. Invoke calls a copy of the list, so a listener
// may add or remove listeners (or destroy the widget) while it runs. Main thread only.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Callbacks {
 public:
  using Fn = std::function<void(Args...)>;
  // Adds a listener, called after the ones already there.
  void AddListener(Fn fn) { fns_.push_back(std::move(fn)); }
  // Drops every listener; Count() says how many there are.
  void RemoveAllListeners() { fns_.clear(); }
  size_t Count() const { return fns_.size(); }
  // Calls every listener in order.
  void Invoke(Args... args) const {
    if (fns_.empty()) return;
    std::vector<Fn> copy = fns_;
    for (auto& f : copy)
      if (f) f(args...);
  }

 private:
  std::vector<Fn> fns_;
};

}  // namespace engine

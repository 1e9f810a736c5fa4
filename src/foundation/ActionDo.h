// ActionDo: the handler kinds the event center stores.
//
// A handler is a method bound to its receiver: EventCallback<T...> returns nothing, FuncCallback<R0, T...>
// returns an R0; both take zero to three arguments. Two handlers are equal when receiver and method are
// the same, so a handler built anew for Remove matches the one built for Add:
//   center.Add(EventConst::UpdateRedeem, ActionDo::EventCallback<>(this, &TopBar::OnRedeem));
//   center.Remove(EventConst::UpdateRedeem, ActionDo::EventCallback<>(this, &TopBar::OnRedeem));
// A free function is a handler with no receiver. The kind is the exact class: EventCallback<int> and
// EventCallback<float> are different kinds. When the receiver is an engine object (a component), the
// handler holds it weakly: once the object is destroyed the handler is skipped instead of calling into
// freed memory. Default-constructed handlers are empty (the "remove everything" form of Remove).
// Main thread only.
#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace ActionDo {

template <class P, class X>
bool ConvertFrom(const std::any& a, P& out) {
  if (const X* x = std::any_cast<X>(&a)) {
    out = static_cast<P>(*x);
    return true;
  }
  return false;
}

template <class P, class... X>
bool ConvertFromAny(const std::any& a, P& out) {
  return (ConvertFrom<P, X>(a, out) || ...);
}

// Converts one dispatched argument to a parameter type: the exact type, any arithmetic type to another,
// a C string to std::string, nullptr to a pointer. False when it does not convert.
template <class P>
bool ConvertArg(const std::any& a, P& out) {
  if (const P* p = std::any_cast<P>(&a)) {
    out = *p;
    return true;
  }
  if constexpr (std::is_arithmetic_v<P>) {
    return ConvertFromAny<P, int, long, long long, unsigned, unsigned long, unsigned long long, short,
                          unsigned short, char, signed char, unsigned char, float, double, long double, bool>(a, out);
  } else if constexpr (std::is_same_v<P, std::string>) {
    const char* s = nullptr;
    if (ConvertFromAny<const char*, const char*, char*>(a, s)) {
      out = s ? s : "";
      return true;
    }
  } else if constexpr (std::is_pointer_v<P>) {
    if (std::any_cast<std::nullptr_t>(&a)) {
      out = nullptr;
      return true;
    }
  }
  return false;
}

// The type-erased part every handler kind shares.
class Handler {
 public:
  virtual ~Handler() = default;
  // The handler kind (its exact class).
  std::type_index Kind() const { return typeid(*this); }
  virtual size_t Arity() const = 0;
  bool Empty() const { return !bound_; }
  // Same receiver and same method.
  bool SameAs(const Handler& o) const {
    return receiver_ == o.receiver_ && method_.type() == o.method_.type() && same_ && same_(method_, o.method_);
  }
  // False when the receiver is a destroyed engine object.
  bool Alive() const { return !tracked_ || static_cast<bool>(alive_); }
  // Event center: calls with the dispatched arguments. False (nothing called) when they do not convert.
  virtual bool Invoke(const std::vector<std::any>& args, std::any* result) const = 0;

 protected:
  template <class R, class M>
  void BindMethod(R* receiver, M method) {
    bound_ = receiver != nullptr && method != nullptr;
    receiver_ = static_cast<const void*>(receiver);
    method_ = method;
    same_ = [](const std::any& a, const std::any& b) { return std::any_cast<M>(a) == std::any_cast<M>(b); };
    if constexpr (std::is_base_of_v<engine::Object, R>) {
      tracked_ = true;
      alive_ = engine::Ref<engine::Object>(const_cast<std::remove_const_t<R>*>(receiver));
    }
  }
  template <class F>
  void BindFree(F fn) {
    bound_ = fn != nullptr;
    method_ = fn;
    same_ = [](const std::any& a, const std::any& b) { return std::any_cast<F>(a) == std::any_cast<F>(b); };
  }

  // Converts `args` to the parameter tuple; false on a count or type mismatch.
  template <class... T>
  static bool Convert(const std::vector<std::any>& args, std::tuple<std::decay_t<T>...>& out) {
    if (args.size() != sizeof...(T)) return false;
    return ConvertEach(args, out, std::index_sequence_for<T...>{});
  }

 private:
  template <class Tuple, size_t... I>
  static bool ConvertEach(const std::vector<std::any>& args, Tuple& out, std::index_sequence<I...>) {
    return (ConvertArg(args[I], std::get<I>(out)) && ...);
  }

  bool bound_ = false;
  bool tracked_ = false;
  const void* receiver_ = nullptr;
  std::any method_;
  bool (*same_)(const std::any&, const std::any&) = nullptr;
  engine::Ref<engine::Object> alive_;
};

// A handler with no result, taking T... (at most three arguments).
template <class... T>
class EventCallback : public Handler {
  static_assert(sizeof...(T) <= 3, "event handlers take at most three arguments");

 public:
  EventCallback() = default;
  template <class R>
  EventCallback(R* receiver, void (R::*method)(T...)) {
    BindMethod(receiver, method);
    fn_ = [receiver, method](T... a) { (receiver->*method)(std::forward<T>(a)...); };
  }
  template <class R>
  EventCallback(const R* receiver, void (R::*method)(T...) const) {
    BindMethod(receiver, method);
    fn_ = [receiver, method](T... a) { (receiver->*method)(std::forward<T>(a)...); };
  }
  EventCallback(void (*fn)(T...)) {  // NOLINT: a free function is a handler as it stands
    BindFree(fn);
    fn_ = fn;
  }
  size_t Arity() const override { return sizeof...(T); }
  bool Invoke(const std::vector<std::any>& args, std::any* result) const override {
    std::tuple<std::decay_t<T>...> values;
    if (!Convert<T...>(args, values)) return false;
    if (result) result->reset();
    std::apply([this](auto&... v) { fn_(v...); }, values);
    return true;
  }

 private:
  std::function<void(T...)> fn_;
};

// A handler returning an R0, taking T... (at most three arguments).
template <class R0, class... T>
class FuncCallback : public Handler {
  static_assert(sizeof...(T) <= 3, "event handlers take at most three arguments");
  static_assert(!std::is_void_v<R0>, "a FuncCallback returns a value; use EventCallback");

 public:
  FuncCallback() = default;
  template <class R>
  FuncCallback(R* receiver, R0 (R::*method)(T...)) {
    BindMethod(receiver, method);
    fn_ = [receiver, method](T... a) { return (receiver->*method)(std::forward<T>(a)...); };
  }
  template <class R>
  FuncCallback(const R* receiver, R0 (R::*method)(T...) const) {
    BindMethod(receiver, method);
    fn_ = [receiver, method](T... a) { return (receiver->*method)(std::forward<T>(a)...); };
  }
  FuncCallback(R0 (*fn)(T...)) {  // NOLINT
    BindFree(fn);
    fn_ = fn;
  }
  size_t Arity() const override { return sizeof...(T); }
  bool Invoke(const std::vector<std::any>& args, std::any* result) const override {
    std::tuple<std::decay_t<T>...> values;
    if (!Convert<T...>(args, values)) return false;
    R0 r = std::apply([this](auto&... v) { return fn_(v...); }, values);
    if (result) *result = std::decay_t<R0>(std::move(r));
    return true;
  }

 private:
  std::function<R0(T...)> fn_;
};

}  // namespace ActionDo

// EventCenter: the game's publish/subscribe hub.
//
// Features that change shared state (money, gold, check-in, online box, fragments, the tutorial) dispatch
// an integer id (EventConst); screens register handlers (ActionDo.h) for the ids they draw and remove the
// same handlers when they go. The hub is split into channels (GameElement); the game uses Default.
//
// Each id holds an ordered list of handlers of one kind, replaced as a whole on every change. A dispatch
// runs on the list it found when it started, so a handler added during a dispatch first runs on the next
// one, a handler removed during a dispatch still runs if not yet reached, and a handler may dispatch
// again (the inner dispatch finishes first). Kind mismatches and dispatches of unknown ids are logged on
// the game's debug log and ignored. Arguments that do not convert to a handler's parameters are a
// programmer error (assert; in release one error line, and that dispatch stops). Main thread only.
#pragma once
#include <any>
#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/ActionDo.h"
#include "foundation/GameElement.h"

class EventCenter {
 public:
  using HandlerList = std::vector<std::shared_ptr<const ActionDo::Handler>>;

  // Any feature: the channel `pElement`, made on first request; later calls return the same channel
  // until ClearData. Do not keep the reference across ClearData.
  static EventCenter& Get(GameElement pElement = GameElement::Default);

  // Screens, when created or first shown: appends the handler unless the id holds handlers of another kind.
  template <class H>
    requires std::derived_from<H, ActionDo::Handler>
  void Add(int pId, const H& pCallback) {
    AddHandler(pId, std::make_shared<const H>(pCallback));
  }
  // Shorthand for an argument-less (or typed) method handler: Add(id, this, &TopBar::OnRedeem).
  template <class R, class... T>
  void Add(int pId, R* receiver, void (R::*method)(T...)) {
    Add(pId, ActionDo::EventCallback<T...>(receiver, method));
  }

  // Screens, when destroyed: removes the last occurrence of an equal handler. An empty handler removes
  // the whole id (as Delete).
  template <class H>
    requires std::derived_from<H, ActionDo::Handler>
  void Remove(int pId, const H& pCallback) {
    DoRemove(pId, pCallback);
  }
  template <class R, class... T>
  void Remove(int pId, R* receiver, void (R::*method)(T...)) {
    Remove(pId, ActionDo::EventCallback<T...>(receiver, method));
  }
  // Without a handler: drops the id and all its handlers.
  void Remove(int pId) { Delete(pId); }
  // Drops the id and all its handlers; a later dispatch of it logs "Cannot found".
  void Delete(int pId);

  // Any feature: calls the handlers of `pId` with `args`. Dispatch<T0>(...) also returns the result of the
  // last handler called, converted to T0 (empty when there is none or the handlers return nothing).
  template <class T0 = void, class... A>
  auto Dispatch(int pId, A&&... args) {
    const std::vector<std::any> list{std::any(std::decay_t<A>(std::forward<A>(args)))...};
    if constexpr (std::is_void_v<T0>) {
      Run(pId, list, nullptr);
    } else {
      std::any last;
      if (!Run(pId, list, &last) || !last.has_value()) return std::optional<T0>();
      T0 v{};
      if (ActionDo::ConvertArg(last, v)) return std::optional<T0>(std::move(v));
      ResultMismatch(pId);
      return std::optional<T0>();
    }
  }

  // Removes every id of this channel.
  void Clear();
  // Clears every channel, then forgets them: the next Get makes fresh ones.
  static void ClearData();

  // Whether `pId` has an entry (possibly empty), and its handler count (tests, debug panel).
  bool Has(int pId) const { return mEventPool.count(pId) != 0; }
  size_t Count(int pId) const;

 private:
  bool PreAdd(int pId, const ActionDo::Handler& pCallback);
  void AddHandler(int pId, std::shared_ptr<const ActionDo::Handler> h);
  void DoRemove(int pId, const ActionDo::Handler& pCallback);
  // Calls the snapshot of `pId`'s list; false (logged) when the id has no entry. `last` (result form)
  // receives the last handler's result.
  bool Run(int pId, const std::vector<std::any>& args, std::any* last);
  static void ResultMismatch(int pId);

  std::map<int, std::shared_ptr<const HandlerList>> mEventPool;
  // The channels of the running game (a slot of the game context: a new game starts with none).
  struct Channels {
    std::map<GameElement, std::unique_ptr<EventCenter>> sEvent;
  };
  static std::map<GameElement, std::unique_ptr<EventCenter>>& Pool();
};

#include "foundation/EventCenter.h"

#include <cassert>

#include "engine/core/Log.h"
#include "platform/GameContext.h"

namespace {
// The game's log switch: silent unless debug logging is on.
void Warn(const std::string& line) { engine::Log::Debug(line); }
}  // namespace

std::map<GameElement, std::unique_ptr<EventCenter>>& EventCenter::Pool() {
  return GameContext::Current().Get<Channels>().sEvent;
}

EventCenter& EventCenter::Get(GameElement pElement) {
  auto& slot = Pool()[pElement];
  if (!slot) slot = std::make_unique<EventCenter>();
  return *slot;
}

// Handlers whose receiver is destroyed still count, since Run skips them without removing them.
size_t EventCenter::Count(int pId) const {
  auto it = mEventPool.find(pId);
  return it == mEventPool.end() ? 0 : it->second->size();
}

// Leaves an entry for a new id even before anything is appended, which AddHandler relies on when
// it copies the list. Comparing with the first handler is enough, as each later one had to match
// it to get in.
bool EventCenter::PreAdd(int pId, const ActionDo::Handler& pCallback) {
  auto it = mEventPool.find(pId);
  if (it == mEventPool.end()) it = mEventPool.emplace(pId, std::make_shared<const HandlerList>()).first;
  const HandlerList& list = *it->second;
  if (list.empty()) return true;
  if (list.front()->Kind() != pCallback.Kind()) {
    Warn("Add event error! The type is not same");
    return false;
  }
  return true;
}

void EventCenter::AddHandler(int pId, std::shared_ptr<const ActionDo::Handler> h) {
  assert(!h->Empty() && "EventCenter::Add needs a bound handler");
  if (h->Empty()) return;
  if (!PreAdd(pId, *h)) return;
  auto& entry = mEventPool[pId];
  auto next = std::make_shared<HandlerList>(*entry);
  next->push_back(std::move(h));
  entry = std::move(next);
}

void EventCenter::DoRemove(int pId, const ActionDo::Handler& pCallback) {
  auto it = mEventPool.find(pId);
  if (it == mEventPool.end()) return;
  if (pCallback.Empty()) {
    mEventPool.erase(it);
    return;
  }
  const HandlerList& list = *it->second;
  if (!list.empty() && list.front()->Kind() != pCallback.Kind()) {
    Warn("Remove event error! The type is not same");
    return;
  }
  // Searches from the back: with A, B, A, removing A leaves A, B. Taking out the only handler
  // leaves an empty list, so the id still counts as found and a dispatch of it logs nothing.
  for (size_t i = list.size(); i-- > 0;) {
    if (list[i]->SameAs(pCallback)) {
      auto next = std::make_shared<HandlerList>(list);
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      it->second = std::move(next);
      return;
    }
  }
}

void EventCenter::Delete(int pId) { mEventPool.erase(pId); }

bool EventCenter::Run(int pId, const std::vector<std::any>& args, std::any* last) {
  auto it = mEventPool.find(pId);
  if (it == mEventPool.end()) {
    Warn((last ? "Dispatch Error! Cannot found event Id " : "Dispatch Error! Cannot found event Id= ") +
         std::to_string(pId));
    return false;
  }
  // From here on only the snapshot is used: handlers may change this channel, or clear every channel,
  // while the dispatch runs.
  const std::shared_ptr<const HandlerList> snapshot = it->second;
  for (const auto& h : *snapshot) {
    if (!h->Alive()) continue;
    std::any r;
    if (!h->Invoke(args, &r)) {
      engine::Log::Error("EventCenter: event " + std::to_string(pId) + " dispatched with " +
                         std::to_string(args.size()) + " argument(s) that do not fit a handler taking " +
                         std::to_string(h->Arity()));
      assert(false && "dispatched arguments do not fit the handler");
      // True because the id was found; `last` keeps the result of the handler called before the
      // one that failed, if any.
      return true;
    }
    if (last) *last = std::move(r);
  }
  return true;
}

void EventCenter::ResultMismatch(int pId) {
  engine::Log::Error("EventCenter: the result of event " + std::to_string(pId) + " does not convert");
  assert(false && "dispatch result does not convert to the asked type");
}

void EventCenter::Clear() { mEventPool.clear(); }

void EventCenter::ClearData() {
  auto& pool = Pool();
  for (auto& [element, channel] : pool) channel->Clear();
  pool.clear();
}

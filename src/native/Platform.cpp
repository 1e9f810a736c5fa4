#include "native/Platform.h"

#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "platform/GameContext.h"

namespace {
// The analytics sinks of the running game (a slot of the game context).
struct Sinks {
  std::vector<std::pair<int, Platform::EventSink>> events;
  std::vector<std::pair<int, Platform::RevenueSink>> revenue;
  std::function<std::string()> deviceId;
  int lastId = 0;  // the last id handed out (ids are never reused within a game)
};
Sinks& S() { return GameContext::Current().Get<Sinks>(); }

template <class V>
void RemoveId(V& v, int id) {
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      // Ids are unique, so one erase is enough, and returning at once avoids the iterator it
      // invalidates.
      v.erase(it);
      return;
    }
}
}  // namespace

void Platform::SendEvent(const std::string& name) {
  engine::Log::Debug("event " + name);
  // A copy: a receiver may register or remove receivers while it runs.
  const auto sinks = S().events;
  for (auto& [id, sink] : sinks)
    if (sink) sink(name);
}

void Platform::WorthTrigger(const std::string& value) {
  engine::Log::Debug("revenue USD " + value);
  // Copied as in SendEvent, so a receiver removed during this round is still called in it.
  const auto sinks = S().revenue;
  for (auto& [id, sink] : sinks)
    if (sink) sink(value);
}

std::string Platform::AppflyersID() { return S().deviceId ? S().deviceId() : std::string(); }

int Platform::AddEventSink(EventSink sink) {
  S().events.emplace_back(++S().lastId, std::move(sink));
  return S().lastId;
}
int Platform::AddRevenueSink(RevenueSink sink) {
  S().revenue.emplace_back(++S().lastId, std::move(sink));
  return S().lastId;
}
void Platform::RemoveEventSink(int id) { RemoveId(S().events, id); }
void Platform::RemoveRevenueSink(int id) { RemoveId(S().revenue, id); }
void Platform::SetDeviceIdSource(std::function<std::string()> source) { S().deviceId = std::move(source); }
void Platform::ClearSinks() {
  const int lastId = S().lastId;
  S() = Sinks{};
  S().lastId = lastId;
}

#include "native/Platform.h"

#include <vector>

#include "engine/core/Log.h"

namespace {
struct Sinks {
  std::vector<Platform::EventSink> events;
  std::vector<Platform::RevenueSink> revenue;
  std::function<std::string()> deviceId;
};
Sinks& S() {
  static Sinks s;
  return s;
}
}  // namespace

void Platform::SendEvent(const std::string& name) {
  engine::Log::Debug("event " + name);
  for (auto& sink : S().events)
    if (sink) sink(name);
}

void Platform::WorthTrigger(const std::string& value) {
  engine::Log::Debug("revenue USD " + value);
  for (auto& sink : S().revenue)
    if (sink) sink(value);
}

std::string Platform::AppflyersID() { return S().deviceId ? S().deviceId() : std::string(); }

void Platform::AddEventSink(EventSink sink) { S().events.push_back(std::move(sink)); }
void Platform::AddRevenueSink(RevenueSink sink) { S().revenue.push_back(std::move(sink)); }
void Platform::SetDeviceIdSource(std::function<std::string()> source) { S().deviceId = std::move(source); }
void Platform::ClearSinks() { S() = Sinks{}; }

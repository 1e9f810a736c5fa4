// Platform: analytics sinks. `SendEvent` hands a bare event name to the attribution SDK and the native
// SDK; `WorthTrigger` reports ad revenue as a purchase with currency and amount. Sending never changes
// game behaviour. Static; main thread.
#pragma once
#include <functional>
#include <string>

class Platform {
 public:
  static void SendEvent(const std::string& name);
  static void WorthTrigger(const std::string& value);
  // The attribution SDK's device id ("" until known).
  static std::string AppflyersID();

  // The receivers: the attribution SDK and the native SDK register here when they start (tests: fakes).
  using EventSink = std::function<void(const std::string& name)>;
  using RevenueSink = std::function<void(const std::string& usd)>;
  static void AddEventSink(EventSink sink);
  static void AddRevenueSink(RevenueSink sink);
  static void SetDeviceIdSource(std::function<std::string()> source);
  static void ClearSinks();
};

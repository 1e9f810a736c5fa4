// Platform: analytics sinks. `SendEvent` hands a bare event name to the attribution SDK and the native
// SDK; `WorthTrigger` reports ad revenue as a purchase with currency and amount. Sending never changes
// game behaviour. Static; main thread.
#pragma once
#include <string>

class Platform {
 public:
  static void SendEvent(const std::string& name);
  static void WorthTrigger(const std::string& value);
  // The attribution SDK's device id ("" until known).
  static std::string AppflyersID();
};

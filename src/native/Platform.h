// Platform: analytics sinks. `SendEvent` hands a bare event name to every registered receiver (the
// attribution SDK through AppsFlyerTool, the native SDK through the bridge); `WorthTrigger` reports the
// revenue of one ad, in US dollars as decimal text. Sending never changes game behaviour and never
// fails. Static; main thread.
#pragma once
#include <functional>
#include <string>

class Platform {
 public:
  // Any feature: one analytics event, a bare name.
  static void SendEvent(const std::string& name);
  // Mediation controller, when an ad closes with its reward: the impression's revenue ("0.000015").
  static void WorthTrigger(const std::string& value);
  // Backend reports, the mediation SDK's user id, the offerwall: the attribution SDK's device id ("" until known).
  static std::string AppflyersID();

  // The receivers: the attribution SDK and the native SDK register here when they start (tests: fakes).
  // Each Add returns an id for Remove; receivers run in the order added.
  using EventSink = std::function<void(const std::string& name)>;
  using RevenueSink = std::function<void(const std::string& usd)>;
  static int AddEventSink(EventSink sink);
  static int AddRevenueSink(RevenueSink sink);
  static void RemoveEventSink(int id);
  static void RemoveRevenueSink(int id);
  static void SetDeviceIdSource(std::function<std::string()> source);
  // Tests: drops every receiver and the device id source.
  static void ClearSinks();
};

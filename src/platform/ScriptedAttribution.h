// ScriptedAttribution: the attribution SDK fake for tests. It records set-up and events; the test
// delivers conversion reports through `listener`.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/AttributionSdk.h"

// Keeps the latest set-up values and counts or appends the calls that follow, so a test can read
// back what was asked of the SDK. No call here invokes the listener: it is empty until Init stores
// one, so Init must run before a test calls it.
class ScriptedAttribution : public AttributionSdk {
 public:
  struct Event {
    std::string name;
    std::map<std::string, std::string> values;
  };
  AttributionListener listener;
  // The preset text lets a test tell an Init that never ran from one that passed an empty id.
  std::string devKey, appId = "<unset>";
  bool debug = false;
  int starts = 0, conversionRequests = 0;
  std::string deviceId = "1767225600000-1234567890123456789";
  std::vector<Event> events;

  void Init(const std::string& key, const std::string& app, AttributionListener l) override {
    devKey = key;
    appId = app;
    listener = std::move(l);
  }
  void SetIsDebug(bool on) override { debug = on; }
  void StartSDK() override { ++starts; }
  void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override {
    events.push_back({name, values});
  }
  std::string GetAppsFlyerId() override { return deviceId; }
  void GetConversionData() override { ++conversionRequests; }
};

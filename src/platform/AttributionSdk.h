// AttributionSdk: the install-attribution SDK as the game's attribution tool (native/AppsFlyerTool)
// drives it: started with a developer key and a conversion listener, it keeps a device id per
// installation, takes in-app events (a name and string parameters) and reports the install's
// conversion data once. The desktop stand-in is AttributionStandin; tests install a scripted fake.
// Listener calls arrive on the main thread. Main thread only.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

struct AttributionListener {
  std::function<void(const std::string& conversionJson)> onConversionDataSuccess;
  std::function<void(const std::string& error)> onConversionDataFail;
  std::function<void(const std::string& attributionJson)> onAppOpenAttribution;
  std::function<void(const std::string& error)> onAppOpenAttributionFailure;
};

class AttributionSdk {
 public:
  virtual ~AttributionSdk() = default;
  virtual void Init(const std::string& devKey, const std::string& appId, AttributionListener listener) = 0;
  virtual void SetIsDebug(bool on) = 0;
  // Starts the SDK; the conversion report follows later.
  virtual void StartSDK() = 0;
  // One in-app event; `values` is empty for the game's bare events.
  virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) = 0;
  // The SDK's device id for this installation ("" when unknown).
  virtual std::string GetAppsFlyerId() = 0;
  // Asks for the conversion data again (delivered to the listener).
  virtual void GetConversionData() = 0;

  // Start-up (or a test): the SDK in use; null removes it.
  static void Install(std::shared_ptr<AttributionSdk> sdk);
  // The attribution tool: the installed SDK, or null.
  static AttributionSdk* Get();
};

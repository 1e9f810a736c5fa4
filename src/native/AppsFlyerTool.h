// AppsFlyerTool: starts the install-attribution SDK (platform/AttributionSdk.h) and acts on its
// conversion report: an install reported "Non-organic" while still counted organic is recorded as
// non-organic (GCache); a report never turns it back. Setup also makes the SDK a receiver of the game's
// analytics (Platform::SendEvent as a bare in-app event, Platform::WorthTrigger as "af_purchase" with
// "af_currency" USD, "af_revenue" and "af_quantity" 1) and the source of Platform::AppflyersID.
// A persistent singleton; main thread only.
#pragma once
#include <string>

#include "foundation/BaseSingleton.h"

// The attribution SDK's conversion report, read by field name (only af_status is acted on).
struct ConversionData {
  bool is_first_launch = false;
  std::string install_time;
  std::string af_status;
  std::string media_source;
  // Reads the report's JSON text; false (fields left default) when it is not a JSON object.
  static bool Parse(const std::string& text, ConversionData& out);
};

class AppsFlyerTool : public BaseSingleton<AppsFlyerTool> {
 public:
  // Start-up, once: starts the SDK with the developer key ("AppsFlyerKey" setting), an empty app id and
  // this tool as the conversion listener; debug mode follows GameConst::IsDebug. Later calls do nothing.
  void Setup() override;

  // ---- the SDK's conversion listener ----
  void onConversionDataSuccess(const std::string& coversionInfo);
  void onConversionDataFail(const std::string& error);
  void onAppOpenAttribution(const std::string& attributionData);
  void onAppOpenAttributionFailure(const std::string& error);
  // Asks the SDK to deliver its conversion data again (no caller in the game).
  void onGetConversionData();

  void OnDestroy() override;

 private:
  bool setup_ = false;
};

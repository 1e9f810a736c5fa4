#include "native/AppsFlyerTool.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "native/Platform.h"
#include "platform/AttributionSdk.h"
#include "state/GCache.h"
#include "platform/GameContext.h"
#include "state/GameConst.h"

namespace {
// The receivers this tool registered with Platform (replaced, never doubled, by a later Setup). Kept
// with the sinks in the game context: a sink id means something only in the game that handed it out.
struct Sinks {
  int event = 0;
  int revenue = 0;
};
Sinks& S() { return GameContext::Current().Get<Sinks>(); }

// A missing key or a value of the wrong type leaves out as it was, so one bad field does not cost
// the rest of the report.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  try {
    out = it->get<T>();
  } catch (const std::exception&) {
    // A field of another type: keep the default (the report comes from outside).
  }
}
}  // namespace

bool ConversionData::Parse(const std::string& text, ConversionData& out) {
  // With exceptions turned off, malformed text yields a discarded value, which the next line tests
  // for.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return false;
  ReadField(j, "is_first_launch", out.is_first_launch);
  ReadField(j, "install_time", out.install_time);
  ReadField(j, "af_status", out.af_status);
  ReadField(j, "media_source", out.media_source);
  return true;
}

void AppsFlyerTool::Setup() {
  if (setup_) return;
  AttributionSdk* sdk = AttributionSdk::Get();
  if (!sdk) {
    engine::Log::Warn("attribution: no SDK installed; events go to the native SDK only");
    return;
  }
  setup_ = true;
  engine::Ref<AppsFlyerTool> self(this);
  AttributionListener l;
  l.onConversionDataSuccess = [self](const std::string& s) { if (self) self->onConversionDataSuccess(s); };
  l.onConversionDataFail = [self](const std::string& s) { if (self) self->onConversionDataFail(s); };
  l.onAppOpenAttribution = [self](const std::string& s) { if (self) self->onAppOpenAttribution(s); };
  l.onAppOpenAttributionFailure = [self](const std::string& s) { if (self) self->onAppOpenAttributionFailure(s); };
  sdk->Init(engine::Settings::GetString("AppsFlyerKey"), "", std::move(l));
  sdk->SetIsDebug(GameConst::IsDebug);
  sdk->StartSDK();

  // The receivers look the SDK up when they run, so a replaced SDK (tests) is the one that hears.
  Platform::RemoveEventSink(S().event);
  Platform::RemoveRevenueSink(S().revenue);
  S().event = Platform::AddEventSink([](const std::string& name) {
    if (AttributionSdk* a = AttributionSdk::Get()) a->SendEvent(name, {});
  });
  S().revenue = Platform::AddRevenueSink([](const std::string& usd) {
    if (AttributionSdk* a = AttributionSdk::Get())
      a->SendEvent("af_purchase", {{"af_currency", "USD"}, {"af_revenue", usd}, {"af_quantity", "1"}});
  });
  Platform::SetDeviceIdSource([] {
    AttributionSdk* a = AttributionSdk::Get();
    return a ? a->GetAppsFlyerId() : std::string();
  });
}

void AppsFlyerTool::onConversionDataSuccess(const std::string& coversionInfo) {
  // Only the log line is cut to 400 characters; the whole text is parsed below.
  engine::Log::Debug("attribution conversion data: " + coversionInfo.substr(0, 400));
  ConversionData data;
  if (!ConversionData::Parse(coversionInfo, data)) {
    engine::Log::Warn("attribution: conversion data is not a JSON object; ignored");
    return;
  }
  // Needs this exact spelling; a report without af_status leaves the field empty and changes
  // nothing.
  if (data.af_status == "Non-organic" && GCache::IsOrganic()) GCache::SetIsOrganic(false);
}

void AppsFlyerTool::onConversionDataFail(const std::string& error) {
  engine::Log::Debug("attribution conversion data failed: " + error.substr(0, 200));
}

void AppsFlyerTool::onAppOpenAttribution(const std::string& attributionData) {
  engine::Log::Debug("attribution app open: " + attributionData.substr(0, 400));
}

void AppsFlyerTool::onAppOpenAttributionFailure(const std::string& error) {
  engine::Log::Debug("attribution app open failed: " + error.substr(0, 200));
}

void AppsFlyerTool::onGetConversionData() {
  if (AttributionSdk* sdk = AttributionSdk::Get()) sdk->GetConversionData();
}

void AppsFlyerTool::OnDestroy() { BaseSingleton<AppsFlyerTool>::OnDestroy(); }

#include "ads/AdsStartup.h"

#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "engine/core/Settings.h"
#include "native/AppsFlyerTool.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/Platform.h"

namespace {
int g_nativeEventSink = 0;
int g_nativeRevenueSink = 0;
}  // namespace

void AdsStartup::Init() {
  OVApplication::Ensure();
  if (AppsFlyerTool* af = AppsFlyerTool::Instance()) af->Setup();

  // Every event also goes to the native SDK (the phone path runs on every build).
  Platform::RemoveEventSink(g_nativeEventSink);
  Platform::RemoveRevenueSink(g_nativeRevenueSink);
  g_nativeEventSink = Platform::AddEventSink([](const std::string& name) { OVUtils::TrackEvent(name); });
  g_nativeRevenueSink = Platform::AddRevenueSink([](const std::string& usd) { OVUtils::TrackRevenue(1, usd); });

  ADManager::SubscribeNativeEvents();
  if (MaxAdsController* max = MaxAdsController::Instance())
    max->InitMaxAds(engine::Settings::GetString("max_reward"), engine::Settings::GetString("max_inter"));
}

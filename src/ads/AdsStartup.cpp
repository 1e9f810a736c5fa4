#include "ads/AdsStartup.h"

#include <string>

#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "engine/core/Log.h"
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
  const std::string reward = engine::Settings::GetString("max_reward");
  const std::string inters = engine::Settings::GetString("max_inter");
  // Without its unit ids the mediation SDK fills nothing: say so once instead of failing loads silently.
  if (reward.empty() || inters.empty())
    engine::Log::Warn("ads: settings max_reward / max_inter missing; the mediation SDK has no unit to fill");
  if (MaxAdsController* max = MaxAdsController::Instance()) max->InitMaxAds(reward, inters);
}

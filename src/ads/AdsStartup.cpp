#include "ads/AdsStartup.h"

#include <string>

#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "native/SDKManager.h"

namespace {
void InitMax(const std::string& reward, const std::string& inters) {
  // Without a controller instance the mediation step is skipped with no log line.
  if (MaxAdsController* max = MaxAdsController::Instance()) max->InitMaxAds(reward, inters);
}
}  // namespace

void AdsStartup::Install() {
  SDKManager::hooks->InitMaxAds = &InitMax;
  SDKManager::hooks->SubscribeAdCallbacks = &ADManager::SubscribeNativeEvents;
}

void AdsStartup::Init() {
  SDKManager::StartAnalytics();
  ADManager::SubscribeNativeEvents();
  const std::string reward = engine::Settings::GetString("max_reward");
  const std::string inters = engine::Settings::GetString("max_inter");
  // Without its unit ids the mediation SDK fills nothing: say so once instead of failing loads silently.
  if (reward.empty() || inters.empty())
    engine::Log::Warn("ads: settings max_reward / max_inter missing; the mediation SDK has no unit to fill");
  // Runs even when an id is empty; the warning does not stop the start-up.
  InitMax(reward, inters);
}

/*
 * Looks each ad-service key up in the engine settings at call time and keeps no copy, so callers
 * must wait until the settings have loaded.
 */
#include "state/G_Configs.h"

#include "engine/core/Settings.h"

std::string G_Configs::MoPubRewardUnitID() { return engine::Settings::GetString("MoPubRewardUnitID"); }
std::string G_Configs::MoPubInterUnitId() { return engine::Settings::GetString("MoPubInterUnitId"); }
std::string G_Configs::MoPubAppLovinKey() { return engine::Settings::GetString("MoPubAppLovinKey"); }
std::string G_Configs::MoPubIronSourceKey() { return engine::Settings::GetString("MoPubIronSourceKey"); }

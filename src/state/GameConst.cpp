#include "state/GameConst.h"

#include "engine/core/Settings.h"

std::string GameConst::adminUrl() { return engine::Settings::GetString("adminUrl"); }
std::string GameConst::adminKey() { return engine::Settings::GetString("adminKey"); }
std::string GameConst::adminSecret() { return engine::Settings::GetString("adminSecret"); }
std::string GameConst::redeemKey() { return engine::Settings::GetString("redeemKey"); }
std::string GameConst::emailUrl() { return engine::Settings::GetString("emailUrl", kDefaultEmail); }
std::string GameConst::policyUrl() { return engine::Settings::GetString("policyUrl", kDefaultPolicyUrl); }
std::string GameConst::tosUrl() { return engine::Settings::GetString("tosUrl", kDefaultTosUrl); }

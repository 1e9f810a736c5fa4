/*
 * Fetches each service's key or ad unit id from the engine settings by name and judges its shape.
 * The named getters return the raw text unchecked. Check reads the same setting again and passes
 * it to Matches, which looks at length and characters alone, so Valid says nothing about whether
 * the service will accept the value.
 */
#include "native/SDKConfig.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace {
// The callbacks take unsigned char because std::isalnum and std::isxdigit are undefined for
// negative char values.
bool AllOf(const std::string& v, size_t n, bool (*ok)(unsigned char)) {
  if (v.size() != n) return false;
  for (unsigned char c : v)
    if (!ok(c)) return false;
  return true;
}
bool Alnum(unsigned char c) { return std::isalnum(c) != 0; }
// Upper-case digits fail here, whereas the Uuid form accepts either case through Hex.
bool LowerHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool Hex(unsigned char c) { return std::isxdigit(c) != 0; }
}  // namespace

std::string SDKConfig::AppsFlyerKey() { return engine::Settings::GetString("AppsFlyerKey"); }
std::string SDKConfig::BuglyID() { return engine::Settings::GetString("BuglyID"); }
std::string SDKConfig::max_reward() { return engine::Settings::GetString("max_reward"); }
std::string SDKConfig::max_inter() { return engine::Settings::GetString("max_inter"); }
std::string SDKConfig::Adoje_Key() { return engine::Settings::GetString("Adoje_Key"); }
std::string SDKConfig::OneSignalKey() { return engine::Settings::GetString("OneSignalKey"); }

bool SDKConfig::Matches(const std::string& v, Form form) {
  switch (form) {
    case Form::Letters22: return AllOf(v, 22, Alnum);
    case Form::Letters16: return AllOf(v, 16, Alnum);
    case Form::Hex10: return AllOf(v, 10, LowerHex);
    case Form::Hex16: return AllOf(v, 16, LowerHex);
    case Form::Hex32: return AllOf(v, 32, LowerHex);
    case Form::Uuid: {
      if (v.size() != 36) return false;
      for (size_t i = 0; i < v.size(); ++i) {
        // The groups are 8-4-4-4-12 characters, so the hyphens fall at 8, 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? v[i] != '-' : !Hex(static_cast<unsigned char>(v[i]))) return false;
      }
      return true;
    }
  }
  return false;
}

SDKConfig::State SDKConfig::Check(const std::string& key, Form form) {
  const std::string v = engine::Settings::GetString(key);
  // A setting that is present but empty counts as Absent too, so it gives no warning.
  if (v.empty()) return State::Absent;
  if (Matches(v, form)) return State::Valid;
  engine::Log::Warn("settings: " + key + " is not in the form its service expects; that service stays off");
  return State::Malformed;
}

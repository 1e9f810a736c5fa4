#include "backend/GameDeviceInfo.h"

#include <map>

#include "platform/AdvertisingId.h"
#include "platform/DeviceFacts.h"
#include "state/GameConst.h"

namespace {
std::string LanguageName(const std::string& code) {
  static const std::map<std::string, std::string> kNames = {
      {"en", "English"}, {"id", "Indonesian"}, {"ms", "Malay"},      {"zh", "Chinese"},    {"ja", "Japanese"},
      {"ko", "Korean"},  {"th", "Thai"},       {"vi", "Vietnamese"}, {"de", "German"},     {"fr", "French"},
      {"es", "Spanish"}, {"pt", "Portuguese"}, {"ru", "Russian"},    {"it", "Italian"},    {"nl", "Dutch"},
      {"ar", "Arabic"},  {"tr", "Turkish"},    {"pl", "Polish"},
  };
  auto it = kNames.find(code);
  return it == kNames.end() ? "Unknown" : it->second;
}
}  // namespace

const std::string& GameDeviceInfo::UDID() { return DeviceFacts::Get().udid; }
const std::string& GameDeviceInfo::DeviceName() { return DeviceFacts::Get().deviceModel; }
const std::string& GameDeviceInfo::SystemVision() { return DeviceFacts::Get().systemText; }
const std::string& GameDeviceInfo::BundleID() {
  static const std::string id = GameConst::boundID;
  return id;
}
RuntimePlatform GameDeviceInfo::Platform() { return RuntimePlatform::LinuxPlayer; }
const std::string& GameDeviceInfo::Language() {
  static const std::string name = LanguageName(DeviceFacts::Get().language);
  return name;
}

void GameDeviceInfo::InitIDFA() {
  AdvertisingId::Request([](const std::string& id, bool, const std::string&) {
    _idfa = id;
    idfaEnabled = true;
  });
}

std::string GameDeviceInfo::IDFA() { return _idfa; }
std::string GameDeviceInfo::CountryCode() { return "1"; }

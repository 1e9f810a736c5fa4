#include "platform/AttributionStandin.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/core/Settings.h"
#include "engine/random/Random.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "platform/StandinHost.h"

namespace {
constexpr const char* kIdKey = "af_device_id";
std::string& DataDir() {
  // static: the stand-in's data folder, set by the app at start-up
  static std::string dir;
  return dir;
}
// Falls back to `dft` when the section or knob is missing or has another type, so a number where
// text belongs does not throw.
std::string StandinString(const char* knob, const std::string& dft) {
  const nlohmann::json all = engine::Settings::Get("standins");
  if (all.is_object() && all.contains("attribution") && all["attribution"].is_object()) {
    const auto& a = all["attribution"];
    if (a.contains(knob) && a[knob].is_string()) return a[knob].get<std::string>();
  }
  return dft;
}
}  // namespace

void AttributionStandin::SetDataDir(const std::string& dir) { DataDir() = dir; }

std::string AttributionStandin::EventsFile() {
  const std::string& dir = DataDir();
  if (dir.empty()) return "";
  // "data" and "data/" both give "data/analytics.jsonl". back() needs a non-empty string, which
  // the test above ensures.
  return dir + (dir.back() == '/' ? "" : "/") + "analytics.jsonl";
}

void AttributionStandin::Init(const std::string& devKey, const std::string&, AttributionListener listener) {
  devKey_ = devKey;
  listener_ = std::move(listener);
}

// Loads the id once and caches it, or creates and stores one on the first run. While PlayerPrefs
// is closed it returns "" without caching, so a later call tries again.
std::string AttributionStandin::GetAppsFlyerId() {
  if (!deviceId_.empty()) return deviceId_;
  if (!engine::PlayerPrefs::IsOpen()) return "";
  deviceId_ = engine::PlayerPrefs::GetString(kIdKey, "");
  if (deviceId_.empty()) {
    // A new installation: the phone SDK's form, install time then 19 random digits.
    installMillis_ = engine::Clock::UnixMillis();
    std::string digits;
    engine::RandomSource& rng = engine::Random::Crypto();
    // Starts from '1' so the 19-digit number has no leading zero.
    digits += static_cast<char>('1' + rng.Range(0, 9));
    for (int i = 1; i < 19; ++i) digits += static_cast<char>('0' + rng.Range(0, 10));
    deviceId_ = std::to_string(installMillis_) + "-" + digits;
    engine::PlayerPrefs::SetString(kIdKey, deviceId_);
    firstLaunch_ = true;
  } else {
    const size_t dash = deviceId_.find('-');
    try {
      // Recovers the install time from the text before the hyphen: "1700000000000-123" gives
      // 1700000000000. Text that is not a number, or is too large, makes stoll throw and the time
      // falls back to 0, reported as 1970-01-01 00:00:00.
      installMillis_ = std::stoll(deviceId_.substr(0, dash));
    } catch (const std::exception&) {
      installMillis_ = 0;
    }
  }
  return deviceId_;
}

void AttributionStandin::StartSDK() {
  if (started_) return;
  started_ = true;
  if (devKey_.empty()) engine::Log::Info("attribution stand-in: no developer key set (AppsFlyerKey); running anyway");
  // Called for its side effects: it sets installMillis_ and firstLaunch_, which the conversion
  // report reads.
  GetAppsFlyerId();
  GetConversionData();
}

std::string AttributionStandin::ConversionJson() const {
  char when[32] = "";
  const std::time_t secs = static_cast<std::time_t>(installMillis_ / 1000);
  std::tm tm{};
  // UTC, so the reported install time does not depend on the machine's zone.
  gmtime_r(&secs, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  nlohmann::json j;
  j["is_first_launch"] = firstLaunch_;
  j["install_time"] = when;
  j["af_status"] = StandinString("af_status", "Organic");
  j["media_source"] = StandinString("media_source", "");
  return j.dump();
}

void AttributionStandin::GetConversionData() {
  // The delayed call must not keep this object alive or touch it once it is gone. The object has
  // to be owned by a shared_ptr; otherwise the weak pointer is empty and no report arrives.
  std::weak_ptr<AttributionStandin> weak = weak_from_this();
  const double delay = engine::Settings::StandinDouble("attribution", "conversion_delay_seconds", 1.0);
  StandinHost::After(delay, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // The JSON is built when the delay ends, not when the report was requested, so it shows the
    // state at that moment.
    if (self->listener_.onConversionDataSuccess) self->listener_.onConversionDataSuccess(self->ConversionJson());
    self->firstLaunch_ = false;  // only the first report of the first run says so
  });
}

void AttributionStandin::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  nlohmann::json j;
  j["name"] = name;
  j["time"] = engine::Clock::UnixSeconds();
  j["device_id"] = GetAppsFlyerId();
  // The purchase parameters travel under plain names in the file.
  for (const auto& [k, v] : values) {
    if (k == "af_currency") j["currency"] = v;
    else if (k == "af_revenue") j["amount"] = v;
    else if (k == "af_quantity") j["quantity"] = v;
    else j[k] = v;
  }
  std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (debug_) engine::Log::Debug("attribution: " + line);
  lines_.push_back(line);
  if (lines_.size() > kRecentLines) lines_.pop_front();
  const std::string file = EventsFile();
  if (file.empty()) {
    if (!warnedNoDir_) engine::Log::Warn("attribution stand-in: no data dir set; events are not written to a file");
    warnedNoDir_ = true;
    return;
  }
  std::string why;
  if (!engine::PrivateFiles::Append(file, line + "\n", &why) && !warnedWrite_) {
    warnedWrite_ = true;
    engine::Log::Error("attribution stand-in: cannot append to " + file + " (" + why + "); events are kept in memory only");
  }
}

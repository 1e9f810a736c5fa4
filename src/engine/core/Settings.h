// Settings: build and run settings read from a JSON file, never from source.
//
// Keys are the game's own field names ("adminUrl", "adminKey", "adminSecret", "redeemKey", "IsDebug", ad
// unit ids, ...). Each top-level key can be overridden by the environment variable VOSTREL_<key>
// read as the type asked for: GetString takes the text as it is (an all-digit secret stays text),
// GetInt/GetDouble/GetBool parse it, Get (structured settings) parses it as JSON. A value of the wrong type,
// in the file or the environment, logs one line naming the key (never the value) and reads as the default. The stand-ins' knobs live under
// "standins". Secrets are never logged: Describe() prints key names only.
// Loaded once at start-up on the main thread; reads are safe from any thread afterwards.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Settings {
 public:
  // Loads `path` (empty: the default location, $XDG_CONFIG_HOME/vostrel/settings.json, if present).
  // Returns false with `error` set when the file exists but is not a JSON object.
  static bool Load(const std::string& path, std::string* error = nullptr);
  // Replaces everything (tests). Environment overrides still apply on reads.
  static void Set(const nlohmann::json& all);
  static void SetValue(const std::string& key, const nlohmann::json& value);
  static void Clear();

  static bool Has(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& dft = "");
  static bool GetBool(const std::string& key, bool dft = false);
  static double GetDouble(const std::string& key, double dft = 0.0);
  static int64_t GetInt(const std::string& key, int64_t dft = 0);
  // A whole sub-object ("standins"); null json when absent.
  static nlohmann::json Get(const std::string& key);
  // "standins.<service>.<knob>" convenience with a default.
  static double StandinDouble(const std::string& service, const std::string& knob, double dft);
  // Key names present (no values), for one log line at start-up.
  static std::string Describe();
};

}  // namespace engine

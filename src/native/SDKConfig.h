// SDKConfig: the outside services' keys and ad unit ids, read from the build settings (never source).
//
// SDKManager::Setup reads each value here before starting its service. A value is checked against the
// form the service expects; a present but malformed one is reported by Check with one warning line and
// the caller leaves that service off (a wrong key would only fail later, far from its cause). An absent
// value is not an error on the desktop: the stand-ins run without keys. Never log the values.
#pragma once
#include <string>

class SDKConfig {
 public:
  enum class Form { Letters22, Hex10, Hex16, Hex32, Uuid, Letters16 };
  enum class State { Absent, Valid, Malformed };

  static std::string AppsFlyerKey();  // attribution developer key: 22 letters and digits
  static std::string BuglyID();       // crash reporter application id: 10 lower-case hex digits
  static std::string max_reward();    // rewarded-video ad unit id: 16 lower-case hex digits
  static std::string max_inter();     // interstitial ad unit id: 16 lower-case hex digits
  static std::string Adoje_Key();     // offerwall key: 32 lower-case hex digits
  static std::string OneSignalKey();  // push-service application id: hyphenated UUID (nothing uses it)

  // Whether `value` has `form` (pure; tests).
  static bool Matches(const std::string& value, Form form);
  // The setting `key` checked against `form`; a malformed one logs one warning naming the key only.
  static State Check(const std::string& key, Form form);
};

// AdminService: the signed reports the game sends to the studio's backend (device, login, ad worth,
// A/B groups) and its three unused read/save calls. Reports never change game state. Main thread only.
//
// Every call is a form POST to "<adminUrl>api/…" carrying its own fields, then bundle_id, timestamp,
// version, nonce (CommonParams), then signature and app_key (Signature). The signature is the upper-case
// MD5 of the sorted, escaped fields followed by "app_key=" + key + secret, lower-cased; the secret never
// leaves the process. `adminUrl`, `adminKey` and `adminSecret` come from engine::Settings and are never
// logged. The base URL must be https (plain http only for loopback development peers); a missing or
// refused URL, key or secret turns every call into a no-op after one log line.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "backend/TNetwork.h"

class AdminService {
 public:
  // Start-up, before the first report (and tests, to re-read settings): reads the settings and binds the
  // eight endpoints. Calls made before Setup run it themselves.
  static void Setup();
  // True when Setup found a usable URL, key and secret.
  static bool Enabled();
  // Start-up (SDKManager's login, with the attribution id), every launch: reports the login.
  static void ReportLogin(const std::string& user_id);
  // Start-up, just before ReportLogin: reports the device once per installation ("app_first_login");
  // a user_id of "0" reports without setting the key, so the next launch reports again.
  static void ReportDevice(const std::string& user_id);
  // No caller in the game: asks for the initial configuration; the Response goes to `action` unchanged.
  static void GetInitConfig(ResponseHandler action);
  // No caller in the game: saves the player's settings text.
  static void SaveSetting(const std::string& user_id, const std::string& content);
  // No caller in the game: reads the player's settings; the Response goes to `action` unchanged.
  static void GetSetting(const std::string& user_id, ResponseHandler action);
  // ADManager, at the end of a native rewarded video: reports its revenue. Absent source and network
  // become "ad_source_empty"/"network_id_empty", an absent type "1".
  static void ReportAdWorth(const std::optional<std::string>& ad_source, const std::optional<std::string>& network_id,
                            const std::string& revenue, const std::optional<std::string>& type);
  // ABTestManager, when a slot is assigned (and on later launches while it is unsent): reports it once per
  // test name and installation. The guard "ab_" + test_name is set when the backend accepted the report
  // (status 1); until then "ab_unsent_" + test_name is 1 and ABReportUnsent is true.
  static void ReportABTest(const std::string& test_name, const std::string& test_group, int num);
  // ABTestManager::InitABTest: true when this test's report was started but never accepted.
  static bool ABReportUnsent(const std::string& test_name);
  // No caller in the game: reports an ad click (defaults "ad_source_default"/"network_id_default", "1").
  static void ReportAdClick(const std::optional<std::string>& ad_source, const std::optional<std::string>& network_id,
                            const std::string& revenue, const std::optional<std::string>& type);

  // The four common fields, each added only when absent: bundle_id, timestamp, version, nonce.
  static FormParams CommonParams(FormParams pa = {});
  // Appends `signature` and `app_key` to `param` (which already holds the common fields).
  static void Signature(FormParams& param);

  // Start-up wiring: where the attribution id (`af_id`) comes from; without a source it is "".
  static void SetAttributionIdSource(std::function<std::string()> source);
  // The base-URL rule: https anywhere, http only for loopback hosts. `why` gets the refusal reason.
  static bool IsAllowedBaseUrl(const std::string& url, std::string* why = nullptr);
  // The `data.worth` of the last well-formed ad-worth answer (the game makes no use of it; debug panel,
  // tests). Reset by Setup.
  static std::optional<double> LastAdWorth();

  // Shared answer handlers: logAction logs the path and body; worthAction reads an ad-worth answer.
  static void logAction(const Response& response);
  static void worthAction(const Response& response);

 private:
  static void Send(const ProxyCall& api, FormParams own, ResponseHandler handler);

  static inline ProxyCall API_ReportLogin, API_ReportDevice, API_INIT_CONFIG, API_SaveSetting, API_GetSetting,
      API_Worth, API_ReportABTest, API_Click;
};

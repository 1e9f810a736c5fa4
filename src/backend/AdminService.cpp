// AdminService: configuration, the eight calls, common fields and signature, answer handlers.
#include "backend/AdminService.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "backend/AdWorthAnswer.h"
#include "backend/Utils.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "platform/GameContext.h"
#include "state/GameConst.h"
#include "foundation/GameTools.h"

using engine::Log;
using engine::PlayerPrefs;

namespace {
struct Config {
  bool setUp = false;
  bool enabled = false;
  std::string baseUrl;
  std::string appKey;
  std::string secret;
  std::function<std::string()> attributionId;
  std::optional<double> lastWorth;
};
// The backend settings of the running game (a slot of the game context; a new game reads them again).
Config& C() { return GameContext::Current().Get<Config>(); }

void EnsureSetup() {
  if (!C().setUp) AdminService::Setup();
}

std::string AfId() { return C().attributionId ? C().attributionId() : std::string(); }
std::string Idfa() { return PlayerPrefs::GetString("User_Idfa"); }

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Has(const FormParams& p, const std::string& name) {
  return std::any_of(p.begin(), p.end(), [&](auto& kv) { return kv.first == name; });
}

// The request's path under the base URL, for log lines (the base URL itself stays out of the log).
std::string PathOf(const Response& r) {
  if (!r.Request) return "(unknown request)";
  const std::string& url = r.Request->Url;
  const std::string& base = C().baseUrl;
  return url.rfind(base, 0) == 0 ? url.substr(base.size()) : std::string("(other host)");
}

// Test names whose report is on the wire in this game: a second call meanwhile sends nothing (a slot of
// the game context).
struct ABReports {
  std::set<std::string> inFlight;
};
std::set<std::string>& ABReportsInFlight() { return GameContext::Current().Get<ABReports>().inFlight; }

void LogStoredIdfa() { Log::Debug("AdminService: stored advertising id '" + Idfa() + "'"); }
}  // namespace

// ---------------------------------------------------------------- configuration

bool AdminService::IsAllowedBaseUrl(const std::string& url, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  auto sep = url.find("://");
  if (sep == std::string::npos) return refuse("it has no scheme");
  std::string scheme = Lower(url.substr(0, sep));
  std::string rest = url.substr(sep + 3);
  std::string authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  std::string host;
  if (!authority.empty() && authority[0] == '[') {
    host = authority.substr(1, authority.find(']') == std::string::npos ? std::string::npos : authority.find(']') - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  host = Lower(host);
  if (host.empty()) return refuse("it has no host");
  if (scheme == "https") return true;
  if (scheme != "http") return refuse("its scheme is neither https nor http");
  in_addr v4{};
  in6_addr v6{};
  bool loopback = host == "localhost" ||
                  (inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127) ||
                  (inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6));
  if (!loopback) return refuse("plain http is allowed only for loopback hosts");
  return true;
}

void AdminService::Setup() {
  Config& c = C();
  c.setUp = true;
  c.enabled = false;
  c.lastWorth.reset();
  ABReportsInFlight().clear();  // a fresh start: requests of an earlier runner may never answer
  c.baseUrl = GameConst::adminUrl();
  c.appKey = GameConst::adminKey();
  c.secret = GameConst::adminSecret();
  TNetwork::SetLogSecrets({c.appKey, c.secret});
  std::string why;
  if (c.baseUrl.empty()) {
    Log::Warn("AdminService: no backend URL (setting adminUrl); backend reports are off");
    return;
  }
  if (!IsAllowedBaseUrl(c.baseUrl, &why)) {
    Log::Warn("AdminService: backend URL refused (" + why + "); backend reports are off");
    return;
  }
  if (c.appKey.empty() || c.secret.empty()) {
    Log::Warn("AdminService: settings adminKey or adminSecret missing; backend reports are off");
    return;
  }
  if (c.baseUrl.back() != '/') c.baseUrl += '/';  // paths are appended by plain concatenation
  c.enabled = true;
  const std::string& b = c.baseUrl;
  API_ReportLogin = TNetwork::Proxy(b, "api/login", "post", 2, 1.0f, 15);
  API_ReportDevice = TNetwork::Proxy(b, "api/device", "post", 2, 1.0f, 15);
  API_INIT_CONFIG = TNetwork::Proxy(b, "api/init_conf", "post", 0, 1.0f, 15);
  API_SaveSetting = TNetwork::Proxy(b, "api/save_setting", "post", 0, 1.0f, 15);
  API_GetSetting = TNetwork::Proxy(b, "api/get_setting", "post", 0, 1.0f, 15);
  API_Worth = TNetwork::Proxy(b, "api/ad_worth", "post", 0, 1.0f, 15);
  API_ReportABTest = TNetwork::Proxy(b, "api/ab_test_tag", "post", 0, 1.0f, 15);
  API_Click = TNetwork::Proxy(b, "api/ad_click", "post", 0, 1.0f, 15);
}

bool AdminService::Enabled() {
  EnsureSetup();
  return C().enabled;
}

void AdminService::SetAttributionIdSource(std::function<std::string()> source) { C().attributionId = std::move(source); }

std::optional<double> AdminService::LastAdWorth() { return C().lastWorth; }

// ---------------------------------------------------------------- common fields and signature

FormParams AdminService::CommonParams(FormParams pa) {
  if (!Has(pa, "bundle_id")) pa.emplace_back("bundle_id", GameConst::boundID);
  if (!Has(pa, "timestamp")) pa.emplace_back("timestamp", std::to_string(GameTools::GetTimeStamp(true)));
  if (!Has(pa, "version")) pa.emplace_back("version", GameConst::adminVersion);
  if (!Has(pa, "nonce")) pa.emplace_back("nonce", Utils::GetRandomString());
  return pa;
}

void AdminService::Signature(FormParams& param) {
  EnsureSetup();
  std::vector<const std::pair<std::string, std::string>*> sorted;
  for (auto& kv : param) sorted.push_back(&kv);
  // Ordinal order of the names: std::string compares bytes as unsigned, i.e. by character code.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::string text;
  for (auto* kv : sorted) {
    text += kv->first;
    std::string escaped = TNetwork::UrlEncode(kv->second);
    if (!escaped.empty()) text += "=" + escaped;
    text += "&";
  }
  text += "app_key=" + C().appKey + C().secret;
  std::string sig = Upper(Utils::GetMD5Hash(Lower(text)));
  param.emplace_back("signature", sig);
  param.emplace_back("app_key", C().appKey);
}

// ---------------------------------------------------------------- calls

void AdminService::Send(const ProxyCall& api, FormParams own, ResponseHandler handler) {
  FormParams p = CommonParams(std::move(own));
  Signature(p);
  api(p, std::nullopt, std::move(handler), nullptr);
}

void AdminService::ReportLogin(const std::string& /*user_id: taken, not sent*/) {
  if (!Enabled()) return;
  TNetwork::RunAsync(&LogStoredIdfa, [] {
    if (!C().enabled) return;
    Send(API_ReportLogin, {{"af_id", AfId()}, {"idfa", Idfa()}}, &AdminService::logAction);
  });
}

void AdminService::ReportDevice(const std::string& user_id) {
  if (!Enabled()) return;
  if (PlayerPrefs::GetInt("app_first_login") == 1) return;
  TNetwork::RunAsync(&LogStoredIdfa, [user_id] {
    if (!C().enabled || PlayerPrefs::GetInt("app_first_login") == 1) return;
    if (user_id != "0") PlayerPrefs::SetInt("app_first_login", 1);
    Send(API_ReportDevice,
         {{"af_id", AfId()},
          {"idfa", Idfa()},
          {"user_id", user_id},
          {"device_info", Utils::Base64Encode(Utils::GetDeviceInfo())}},
         &AdminService::logAction);
  });
}

void AdminService::GetInitConfig(ResponseHandler action) {
  if (!Enabled()) return;
  Send(API_INIT_CONFIG, {}, std::move(action));
}

// Both go through RunAsync with no worker step, so they are built and sent at the next frame.
void AdminService::SaveSetting(const std::string& user_id, const std::string& content) {
  if (!Enabled()) return;
  TNetwork::RunAsync(nullptr, [user_id, content] {
    if (!C().enabled) return;
    Send(API_SaveSetting, {{"af_id", AfId()}, {"idfa", Idfa()}, {"user_id", user_id}, {"content", content}},
         &AdminService::logAction);
  });
}

void AdminService::GetSetting(const std::string& user_id, ResponseHandler action) {
  if (!Enabled()) return;
  TNetwork::RunAsync(nullptr, [user_id, action = std::move(action)] {
    if (!C().enabled) return;
    Send(API_GetSetting,
         {{"af_id", AfId()}, {"idfa", Idfa()}, {"user_id", user_id}, {"identify_field", "user_id"}}, action);
  });
}

void AdminService::ReportAdWorth(const std::optional<std::string>& ad_source,
                                 const std::optional<std::string>& network_id, const std::string& revenue,
                                 const std::optional<std::string>& type) {
  if (!Enabled()) return;
  Send(API_Worth,
       {{"af_id", AfId()},
        {"network_id", network_id.value_or("network_id_empty")},
        {"ad_source", ad_source.value_or("ad_source_empty")},
        {"revenue", revenue},
        {"type", type.value_or("1")}},
       &AdminService::worthAction);
}

namespace {
std::string UnsentKey(const std::string& test_name) { return "ab_unsent_" + test_name; }

// The backend took the report: a successful answer whose `status` is 1 (number or text).
bool Accepted(const Response& r) {
  if (!r.Successful || !r.ResponseBody) return false;
  auto j = nlohmann::json::parse(*r.ResponseBody, nullptr, false);
  if (!j.is_object()) return false;
  auto st = j.find("status");
  return st != j.end() && ((st->is_number_integer() && st->get<int64_t>() == 1) ||
                           (st->is_string() && st->get<std::string>() == "1"));
}
}  // namespace

bool AdminService::ABReportUnsent(const std::string& test_name) {
  return PlayerPrefs::GetInt("ab_" + test_name) != 1 && PlayerPrefs::GetInt(UnsentKey(test_name)) == 1;
}

void AdminService::ReportABTest(const std::string& test_name, const std::string& test_group, int num) {
  const std::string guard = "ab_" + test_name;
  if (PlayerPrefs::GetInt(guard) == 1) return;
  // Marked unsent until the backend accepts it, so that a later launch tries again (also when the
  // backend is off now and configured later).
  PlayerPrefs::SetInt(UnsentKey(test_name), 1);
  if (!Enabled()) return;
  if (!ABReportsInFlight().insert(test_name).second) return;
  Send(API_ReportABTest,
       {{"af_id", AfId()},
        {"test_no", std::to_string(num)},
        {"test_name", test_name},
        {"test_group", test_group},
        {"test_group_name", test_name + "_" + test_group}},
       [test_name, guard](const Response& r) {
         ABReportsInFlight().erase(test_name);
         logAction(r);
         if (Accepted(r)) {
           PlayerPrefs::SetInt(guard, 1);
           PlayerPrefs::DeleteKey(UnsentKey(test_name));
         } else {
           Log::Warn("AdminService: A/B report " + test_name + " not accepted; it is tried again on a later launch");
         }
       });
}

void AdminService::ReportAdClick(const std::optional<std::string>& ad_source,
                                 const std::optional<std::string>& network_id, const std::string& revenue,
                                 const std::optional<std::string>& type) {
  if (!Enabled()) return;
  Send(API_Click,
       {{"af_id", AfId()},
        {"network_id", network_id.value_or("network_id_default")},
        {"ad_source", ad_source.value_or("ad_source_default")},
        {"revenue", revenue},
        {"type", type.value_or("1")}},
       &AdminService::logAction);
}

// ---------------------------------------------------------------- answers

// Answers are logged as a short prefix only (TNetwork::LogPrefix): a peer's answer can be large, and
// must not be able to put the key or the secret into the log.
void AdminService::logAction(const Response& response) {
  Log::Debug("AdminService: " + PathOf(response) + (response.Successful ? " ok: " : " failed: ") +
             (response.ResponseBody ? TNetwork::LogPrefix(*response.ResponseBody) : "(no body)"));
}

void AdminService::worthAction(const Response& response) {
  if (!response.Successful) {
    Log::Debug("回传价值error");
    return;
  }
  Log::Debug("AdminService: " + PathOf(response) + " ok: " +
             (response.ResponseBody ? TNetwork::LogPrefix(*response.ResponseBody) : "(no body)"));
  if (!response.ResponseBody) return;
  AdWorthReading reading = ReadAdWorthAnswer(*response.ResponseBody);
  if (!reading.worth) {
    Log::Warn("AdminService: ad worth answer " + reading.problem + "; ignored");
    return;
  }
  C().lastWorth = reading.worth;
  Log::Debug("AdminService: ad worth " + std::to_string(*C().lastWorth));
}

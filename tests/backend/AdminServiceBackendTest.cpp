// AdminService against the reference backend (the built vostrel-admin as a child process): the fields
// and signed names of every endpoint, signatures the backend accepts, values that travel unchanged,
// nonces, the once-per-installation device report, A/B reports across launches and ad-worth answers.
// Every test also checks that neither the key nor the secret reached a log line.
#include <gtest/gtest.h>

#include <mutex>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "backend/ABTestManager.h"
#include "backend/AdminServerProcess.h"
#include "backend/AdminService.h"
#include "backend/LocalPeer.h"
#include "backend/Utils.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/random/Random.h"
#include "engine/store/PlayerPrefs.h"

using backendtest::AdminServerProcess;
using backendtest::RecordedRequest;
using backendtest::StepUntil;

namespace {

// StartServer gives both values to the server, Launch gives them to the game, and TearDown
// searches the captured log for them verbatim.
constexpr const char* kKey = "Qk7Vn2Lx9Pd4Rt6W";
constexpr const char* kSecret = "z8Hc3Jm5Nq1Bs7Df2Gk4Lp6Tv9Xw0Ya";
// The game's clock starts at the real time: the backend accepts timestamps within a day of its own clock.
int64_t RealNowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// ordered_json iterates in insertion order, so the result shows the order of the fields and can be
// compared with the expected wire order.
std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

// EVP_DecodeBlock counts padding as decoded zero bytes, so one byte is cut for each trailing '='.
// For "TQ==" it returns 3, pad is 2 and one byte, "M", remains. The output never needs more room
// than the input, as four characters give three bytes.
std::string Base64Decode(const std::string& in) {
  std::string out(in.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return "<not base64>";
  size_t pad = 0;
  for (size_t i = in.size(); i > 0 && in[i - 1] == '='; --i) ++pad;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

// SetUp starts a server but no game; each test calls Launch itself, several times if it needs to
// see what survives a restart. The server and the preference file stay the same between launches
// unless the test calls StartServer again.
class AdminServiceBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::EnableStderr(false);
    engine::Log::EnableDebug(true);
    // Worker steps log too: the sink may run on another thread.
    engine::Log::SetSink([this](engine::LogLevel l, const std::string& s) {
      std::lock_guard<std::mutex> lock(linesMu);
      lines.emplace_back(l, s);
    });
    TNetwork::InstallTransport(nullptr);
    // The process id and the test name keep tests running in parallel apart; the directory is
    // emptied first in case an earlier run left one with the same name.
    dir = std::filesystem::temp_directory_path() / ("vostrel-backend-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    StartServer({});
  }
  void TearDown() override {
    h.reset();  // the runner and its connections go before the server
    server.reset();
    AdminService::SetAttributionIdSource(nullptr);
    // The settings are cleared before Setup runs, so the service is set up again without this
    // test's address and credentials.
    engine::Settings::Clear();
    AdminService::Setup();
    engine::Log::SetSink(nullptr);
    engine::Log::EnableDebug(false);
    engine::Log::EnableStderr(true);
    std::filesystem::remove_all(dir);
    std::lock_guard<std::mutex> lock(linesMu);
    // This check comes last so that lines logged while the game and the server shut down are
    // searched too.
    for (auto& [level, line] : lines) {
      EXPECT_EQ(line.find(kKey), std::string::npos) << "key in log: " << line;
      EXPECT_EQ(line.find(kSecret), std::string::npos) << "secret in log: " << line;
    }
  }

  // Replaces the server by one with a new directory, database and port, so row counts start again
  // at zero and a Launch must follow. When this fails inside SetUp, gtest skips the test body.
  void StartServer(std::vector<std::string> extra) {
    h.reset();
    server = std::make_unique<AdminServerProcess>(kKey, kSecret, std::move(extra));
    ASSERT_TRUE(server->Running()) << server->StartError();
  }
  // One launch of the game: fresh engine, the same preference file, settings read anew.
  void Launch(const std::string& secret = kSecret, const std::string& baseUrl = "") {
    // Assigning the new harness alone would construct it while the old one still exists, so the
    // old one is destroyed first.
    h.reset();
    h = std::make_unique<engine::test::Harness>(RealNowSeconds(), false);
    // Nonces from the real CSPRNG, as on a device: the harness's scripted one repeats them every launch,
    // and the backend answers a repeated nonce of the same user with its first answer.
    engine::Random::InstallCrypto(nullptr);
    // The file lies in the fixture's directory, not the server's, so it outlives both a launch and
    // a change of server. The tests of once-only reports depend on this.
    engine::PlayerPrefs::Open((dir / "prefs.db").string());
    // An empty baseUrl means the fixture's own server; tests with a LocalPeer pass its address
    // instead.
    engine::Settings::Set(
        {{"adminUrl", baseUrl.empty() ? server->BaseUrl() : baseUrl}, {"adminKey", kKey}, {"adminSecret", secret}});
    AdminService::Setup();
    AdminService::SetAttributionIdSource([] { return std::string("af-test-1"); });
  }
  // Steps the game until at least n rows exist for the path, then queries once more. The result
  // can be shorter after a time-out or longer if too much was sent, so callers check the size
  // themselves.
  std::vector<RecordedRequest> WaitFor(const std::string& path, size_t n) {
    StepUntil(*h, [&] { return server->Requests(path).size() >= n; });
    return server->Requests(path);
  }
  // Searches all lines captured since the list was last cleared, so a line from an earlier launch
  // in the same test also matches.
  bool Logged(const std::string& part) {
    std::lock_guard<std::mutex> lock(linesMu);
    for (auto& [l, s] : lines)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path dir;
  std::unique_ptr<AdminServerProcess> server;
  std::unique_ptr<engine::test::Harness> h;
  // Guards lines, which the log sink appends to while the test thread reads.
  std::mutex linesMu;
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// One row of the endpoint table. Only calls that take a callback fill the vector handed to call;
// for the others the test looks for the answer in the log. signedNames is in alphabetical order,
// unlike the wire order in own, and leaves out signature and app_key.
struct EndpointCase {
  const char* path;
  std::function<void(std::vector<Response>&)> call;
  std::vector<std::string> own;  // the call's own fields, in wire order
  const char* signedNames;
};

// All cases share one launch and one database, yet each expects exactly one row, because every
// path occurs once in the table. Each case checks the request as the server stored it, then that
// the answer came back to the game.
TEST_F(AdminServiceBackend, EveryEndpointSendsItsFieldsInOrderAndIsAccepted) {
  const EndpointCase cases[] = {
      {"api/login", [](auto&) { AdminService::ReportLogin("af-test-1"); }, {"af_id", "idfa"},
       "af_id,bundle_id,idfa,nonce,timestamp,version"},
      {"api/device", [](auto&) { AdminService::ReportDevice("af-test-1"); },
       {"af_id", "idfa", "user_id", "device_info"},
       "af_id,bundle_id,device_info,idfa,nonce,timestamp,user_id,version"},
      {"api/init_conf", [](auto& out) { AdminService::GetInitConfig([&out](const Response& r) { out.push_back(r); }); },
       {}, "bundle_id,nonce,timestamp,version"},
      {"api/save_setting", [](auto&) { AdminService::SaveSetting("af-test-1", "{\"music\":0}"); },
       {"af_id", "idfa", "user_id", "content"},
       "af_id,bundle_id,content,idfa,nonce,timestamp,user_id,version"},
      {"api/get_setting",
       [](auto& out) { AdminService::GetSetting("af-test-1", [&out](const Response& r) { out.push_back(r); }); },
       {"af_id", "idfa", "user_id", "identify_field"},
       "af_id,bundle_id,identify_field,idfa,nonce,timestamp,user_id,version"},
      {"api/ad_worth", [](auto&) { AdminService::ReportAdWorth("ovaro_network", "ovaro", "0", "1009"); },
       {"af_id", "network_id", "ad_source", "revenue", "type"},
       "ad_source,af_id,bundle_id,network_id,nonce,revenue,timestamp,type,version"},
      {"api/ab_test_tag", [](auto&) { AdminService::ReportABTest("interAd_2", "A", 4); },
       {"af_id", "test_no", "test_name", "test_group", "test_group_name"},
       "af_id,bundle_id,nonce,test_group,test_group_name,test_name,test_no,timestamp,version"},
      {"api/ad_click", [](auto&) { AdminService::ReportAdClick(std::nullopt, std::nullopt, "0.002", std::nullopt); },
       {"af_id", "network_id", "ad_source", "revenue", "type"},
       "ad_source,af_id,bundle_id,network_id,nonce,revenue,timestamp,type,version"},
  };
  Launch();
  // Stored before the first call, because the idfa field of the requests is expected to carry this
  // value.
  engine::PlayerPrefs::SetString("User_Idfa", "6f1c2d3e-0000-4000-8000-00000000abcd");
  for (auto& c : cases) {
    std::vector<Response> answers;
    c.call(answers);
    auto rows = WaitFor(c.path, 1);
    ASSERT_EQ(rows.size(), 1u) << c.path;
    const RecordedRequest& r = rows[0];
    EXPECT_TRUE(r.signatureOk) << c.path << " " << r.params.dump();
    EXPECT_EQ(r.signedNames, c.signedNames) << c.path;
    // The common fields follow the call's own in this fixed order. For api/login that gives af_id
    // and idfa plus six more, eight fields in all.
    std::vector<std::string> wire = c.own;
    for (const char* n : {"bundle_id", "timestamp", "version", "nonce", "signature", "app_key"}) wire.push_back(n);
    EXPECT_EQ(Keys(r.params), wire) << c.path;
    EXPECT_EQ(r.params["bundle_id"], "tessaly.spin.toss.rewards");
    EXPECT_EQ(r.params["version"], "6");
    EXPECT_EQ(r.params["app_key"], kKey);
    int64_t ts = std::stoll(r.params["timestamp"].get<std::string>());
    // The game's clock moves on between sending and this check, hence the tolerance of 5 seconds.
    EXPECT_NEAR(static_cast<double>(ts), static_cast<double>(engine::Clock::UnixSeconds()), 5.0) << c.path;
    if (r.params.contains("af_id")) {
      EXPECT_EQ(r.params["af_id"], "af-test-1") << c.path;
    }
    if (r.params.contains("idfa")) {
      EXPECT_EQ(r.params["idfa"], "6f1c2d3e-0000-4000-8000-00000000abcd") << c.path;
    }
    // The answer reaches its handler: the caller's action, or logAction's line.
    if (std::string(c.path) == "api/init_conf" || std::string(c.path) == "api/get_setting") {
      ASSERT_TRUE(StepUntil(*h, [&] { return !answers.empty(); })) << c.path;
      EXPECT_TRUE(answers[0].Successful) << c.path;
      // A missing body is parsed as JSON null, whose "status" is null as well, so the expectation
      // fails instead of the parser throwing.
      EXPECT_EQ(nlohmann::json::parse(answers[0].ResponseBody.value_or("null"))["status"], 1) << c.path;
    } else {
      EXPECT_TRUE(StepUntil(*h, [&] { return Logged(std::string("AdminService: ") + c.path + " ok: {\"status\":1"); }))
          << c.path;
    }
  }
  auto device = server->Requests("api/device");
  ASSERT_EQ(device.size(), 1u);
  // device_info travels as Base64 text, so it is decoded before it is compared with what the game
  // reports about itself.
  EXPECT_EQ(Base64Decode(device[0].params["device_info"]), Utils::GetDeviceInfo());
  auto worth = server->Requests("api/ad_worth")[0].params;
  // The first argument of ReportAdWorth arrives as ad_source and the second as network_id, the
  // reverse of their order on the wire.
  EXPECT_EQ(worth["network_id"], "ovaro");
  EXPECT_EQ(worth["ad_source"], "ovaro_network");
  EXPECT_EQ(worth["revenue"], "0");
  EXPECT_EQ(worth["type"], "1009");
  auto click = server->Requests("api/ad_click")[0].params;
  // The arguments passed as nullopt are not left out of the form: they arrive as these default
  // values, which keeps the field list the same.
  EXPECT_EQ(click["network_id"], "network_id_default");
  EXPECT_EQ(click["ad_source"], "ad_source_default");
  EXPECT_EQ(click["type"], "1");
  auto ab = server->Requests("api/ab_test_tag")[0].params;
  // The number 4 arrives as text, and the group name is the test name and the letter joined by an
  // underscore.
  EXPECT_EQ(ab["test_no"], "4");
  EXPECT_EQ(ab["test_group_name"], "interAd_2_A");
}

TEST_F(AdminServiceBackend, ValuesWithSeparatorsCaseAndUtf8TravelUnchangedAndAreAccepted) {
  Launch();
  // The characters &, =, +, % and the space all have a meaning in form encoding, and the last
  // letter of "café" is two bytes in UTF-8. Missing or double encoding would change the stored
  // text or break the signature.
  const std::string content = "MiXeD & Case = yes+no 100% caf\xc3\xa9 {\"a\":[1]}";
  AdminService::SaveSetting("U-1", content);
  auto rows = WaitFor("api/save_setting", 1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].signatureOk);
  EXPECT_EQ(rows[0].params["content"], content);
  // Four fields of the call plus six common ones make ten; an unescaped & would split content and
  // raise the count.
  EXPECT_EQ(Keys(rows[0].params).size(), 10u) << "a separator in the value added a field";

  std::vector<Response> got;
  // Reads the value back under the same user id, so the answer's path through JSON is checked as
  // well as the request's.
  AdminService::GetSetting("U-1", [&](const Response& r) { got.push_back(r); });
  ASSERT_TRUE(StepUntil(*h, [&] { return !got.empty(); }));
  ASSERT_TRUE(got[0].Successful);
  EXPECT_EQ(nlohmann::json::parse(*got[0].ResponseBody)["data"]["content"], content);
}

TEST_F(AdminServiceBackend, TwoCallsInTheSameSecondGetDifferentNoncesAndSignatures) {
  Launch();
  // The game is not stepped between the two calls, so both carry the same timestamp and the nonce
  // has to make the signatures differ.
  AdminService::GetInitConfig(nullptr);
  AdminService::GetInitConfig(nullptr);
  auto rows = WaitFor("api/init_conf", 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].signatureOk && rows[1].signatureOk);
  EXPECT_EQ(rows[0].params["timestamp"], rows[1].params["timestamp"]);
  EXPECT_NE(rows[0].params["nonce"], rows[1].params["nonce"]);
  EXPECT_NE(rows[0].params["signature"], rows[1].params["signature"]);
}

// Both reports are requested on every launch. After launch n the server must hold n logins but
// still a single device row, as the preference file keeps the mark.
TEST_F(AdminServiceBackend, DeviceIsReportedOncePerInstallationLoginOnEveryLaunch) {
  for (int launch = 1; launch <= 3; ++launch) {
    Launch();
    AdminService::ReportDevice("af-test-1");
    AdminService::ReportLogin("af-test-1");
    auto logins = WaitFor("api/login", static_cast<size_t>(launch));
    EXPECT_EQ(logins.size(), static_cast<size_t>(launch));
    // Only the first launch has a device report to wait for; later ones would wait for a row that
    // already exists.
    if (launch == 1) WaitFor("api/device", 1);
    backendtest::StepRealSeconds(*h, 0.3);  // a report that should not have been made would be here by now
    EXPECT_EQ(server->Requests("api/device").size(), 1u) << "launch " << launch;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("app_first_login"), 1);
  }
}

// With the user id "0" the mark must stay unset, so the second launch reports the device again and
// the row count equals the launch number.
TEST_F(AdminServiceBackend, UserIdZeroReportsTheDeviceWithoutMarkingIt) {
  for (int launch = 1; launch <= 2; ++launch) {
    Launch();
    AdminService::ReportDevice("0");
    auto rows = WaitFor("api/device", static_cast<size_t>(launch));
    EXPECT_EQ(rows.size(), static_cast<size_t>(launch));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("app_first_login"));
  }
}

TEST_F(AdminServiceBackend, FreshInstallationReportsFiveTestsOnceAndNoneOnTheNextLaunch) {
  Launch();
  // The values are queued before InitABTest, which draws them in this order. 70 is not below 50
  // and gives "A"; as the two letters differ, swapped draws would show in the rows.
  h->rng->Push(10);  // InterAdNew: 10 < 50 gives "B"
  h->rng->Push(70);  // RedeemNew: "A"
  ABTestManager::InitABTest();
  auto rows = WaitFor("api/ab_test_tag", 5);
  ASSERT_EQ(rows.size(), 5u);
  const std::pair<const char*, const char*> expected[] = {
      {"redeem", "B"}, {"sign", "B"}, {"interAd", "B"}, {"interAd_2", "B"}, {"redeem_2", "A"}};
  // The five requests leave in the same frame; the backend may receive them in any order.
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) {
    return std::stoi(a.params["test_no"].template get<std::string>()) <
           std::stoi(b.params["test_no"].template get<std::string>());
  });
  // Each guard is set once its report's answer has come back.
  EXPECT_TRUE(StepUntil(*h, [] {
    for (const char* g : {"ab_redeem", "ab_sign", "ab_interAd", "ab_interAd_2", "ab_redeem_2"})
      if (engine::PlayerPrefs::GetInt(g) != 1) return false;
    return true;
  }));
  // Sorted by number, index i holds test i + 1: index 3 is test 4, interAd_2 with letter "B" and
  // guard ab_interAd_2.
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(rows[i].signatureOk);
    EXPECT_EQ(rows[i].params["test_no"], std::to_string(i + 1));
    EXPECT_EQ(rows[i].params["test_name"], expected[i].first);
    EXPECT_EQ(rows[i].params["test_group"], expected[i].second);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string("ab_") + expected[i].first), 1);
  }

  Launch();
  ABTestManager::InitABTest();
  backendtest::StepRealSeconds(*h, 0.3);
  // The server was not restarted, so the count covers both launches; a sixth row would mean that a
  // guard was ignored.
  EXPECT_EQ(server->Requests("api/ab_test_tag").size(), 5u);
}

TEST_F(AdminServiceBackend, AdWorthAnswerIsRead) {
  // The worth is a start option, so the server from SetUp is replaced, and Launch follows to pick
  // up the new port.
  StartServer({"--worth", "0.25"});
  Launch();
  AdminService::ReportAdWorth("ovaro_network", "ovaro", "0", "1009");
  ASSERT_TRUE(StepUntil(*h, [] { return AdminService::LastAdWorth().has_value(); }));
  EXPECT_DOUBLE_EQ(*AdminService::LastAdWorth(), 0.25);
}

// An empty worth means that the answer must be dropped with exactly one warning; a number means
// that it must be taken without one.
struct WorthAnswer {
  const char* body;
  std::optional<double> worth;
};

TEST_F(AdminServiceBackend, MalformedAdWorthAnswersAreIgnored) {
  const WorthAnswer answers[] = {
      {R"({"status":1,"data":"oops"})", std::nullopt},
      {R"({"status":0,"data":{"worth":1}})", std::nullopt},
      {R"({"status":1,"data":{"worth":"lots"}})", std::nullopt},
      {R"({"status":1,"data":{}})", std::nullopt},
      {R"({not json})", std::nullopt},
      {R"([{"status":1}])", std::nullopt},
      {R"({"status":"1","data":{"worth":"0.5"}})", 0.5},  // status and worth as text are accepted
  };
  for (auto& a : answers) {
    // The option has the form path=body and fixes the server's answer for that path, so every case
    // needs a server of its own.
    StartServer({"--answer", std::string("api/ad_worth=") + a.body});
    Launch();
    {
      // Without this, the "ok" line of the previous case would end the wait below at once, and its
      // warnings would be counted again.
      std::lock_guard<std::mutex> lock(linesMu);
      lines.clear();
    }
    AdminService::ReportAdWorth("ovaro_network", "ovaro", "0", "1009");
    ASSERT_TRUE(StepUntil(*h, [&] { return Logged("AdminService: api/ad_worth ok: "); })) << a.body;
    // The "ok" line shows only that an answer arrived, so two more steps leave time for its worth
    // to be handled.
    h->Step(2);
    EXPECT_EQ(AdminService::LastAdWorth(), a.worth) << a.body;
    std::lock_guard<std::mutex> lock(linesMu);
    size_t warnings = 0;
    // The comparison adds 1 for each warning, so a second warning for the same answer fails the
    // test as well.
    for (auto& [l, s] : lines) warnings += l == engine::LogLevel::Warn;
    EXPECT_EQ(warnings, a.worth ? 0u : 1u) << a.body;
  }
}

TEST_F(AdminServiceBackend, WrongSecretIsRefusedAndTheCallerSeesTheFailure) {
  // Only the game gets the wrong secret; the server still checks with the right one.
  Launch("Wrong0Secret0Wrong0Secret0Wrong0");
  std::vector<Response> got;
  AdminService::GetInitConfig([&](const Response& r) { got.push_back(r); });
  ASSERT_TRUE(StepUntil(*h, [&] { return !got.empty(); }));
  EXPECT_FALSE(got[0].Successful);
  // The refusal's body reaches the callback although Successful is false, so a caller can read the
  // reason.
  EXPECT_EQ(got[0].ResponseBody.value_or(""), R"({"status":0,"msg":"bad signature"})");
  auto rows = server->Requests("api/init_conf");
  // A refused request is recorded too, with signatureOk false; tests that count rows have to allow
  // for that.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(rows[0].signatureOk);
}

// ---------------------------------------------------------------- transport and guard hardening

TEST_F(AdminServiceBackend, ARedirectToARefusedAddressReceivesNothing) {
  // Peer B listens where a redirect points: plain http to 0.0.0.0, which the base-URL rule refuses but
  // which reaches a loopback listener on this system.
  backendtest::LocalPeer target;
  // The peer's handler runs on a server thread while the test thread reads the counter.
  std::atomic<int> targetHits{0};
  target.server.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++targetHits;
    res.set_content(R"({"status":1})", "application/json");
  });
  ASSERT_TRUE(target.Start());
  const std::string refused = "http://0.0.0.0:" + std::to_string(target.Port()) + "/api/login";
  // If the rule accepted this address, the test would no longer show anything about refused
  // targets.
  ASSERT_FALSE(AdminService::IsAllowedBaseUrl(refused));
  {
    httplib::Client direct("0.0.0.0", target.Port());
    ASSERT_TRUE(direct.Post("/probe", "x", "text/plain")) << "the refused address must be reachable for this test";
    // exchange checks the probe's single hit and sets the counter back to 0, so the final check
    // counts only what the game sends.
    ASSERT_EQ(targetHits.exchange(0), 1);
  }
  backendtest::LocalPeer redirector;
  std::atomic<int> redirects{0};
  redirector.server.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    ++redirects;
    // Status 307 keeps the method and the body, so a client that followed it would post the whole
    // signed form to the target.
    res.status = 307;
    res.set_header("Location", refused);
  });
  ASSERT_TRUE(redirector.Start());

  Launch(kSecret, redirector.Url());
  ASSERT_TRUE(AdminService::Enabled());
  AdminService::ReportLogin("af-test-1");  // two retries: three attempts
  ASSERT_TRUE(StepUntil(*h, [&] { return Logged("AdminService: api/login failed"); }));
  // One redirect for each attempt proves that the game really reached the redirector; without
  // that, zero hits on the target would mean little.
  EXPECT_EQ(redirects.load(), 3);
  EXPECT_EQ(targetHits.load(), 0) << "a signed form followed the redirect";
}

TEST_F(AdminServiceBackend, TheGamesRetriesOfOneFormGetTheFirstAnswerAndAreStoredOnce) {
  // An answer the game judges invalid (it does not end with a brace) makes it resend the identical form
  // twice, about a second apart; the backend must answer those with its first answer, not refuse them.
  const std::string canned = R"({"status":1,"data":{}} trailing)";
  StartServer({"--answer", "api/login=" + canned});
  Launch();
  AdminService::ReportLogin("af-test-1");
  // The limit of 20 is passed here because the failure is logged only after both resends, which
  // are about a second apart.
  ASSERT_TRUE(StepUntil(*h, [&] { return Logged("AdminService: api/login failed"); }, 20));
  // The logged body is the one the game ended up with, so finding the canned text there means that
  // the resends got it too and not a refusal.
  EXPECT_TRUE(Logged("AdminService: api/login failed: " + canned)) << "a retry was refused";
  EXPECT_EQ(server->Requests("api/login").size(), 1u);
  sqlite3* db = nullptr;
  // RecordedRequest has no replay count, so the test reads the server's database directly.
  ASSERT_EQ(sqlite3_open_v2(server->DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT replays FROM nonces", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // Three identical sends make one stored request and two replays.
  EXPECT_EQ(sqlite3_column_int(st, 0), 2);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST_F(AdminServiceBackend, RefusedABReportsLeaveTheirGuardsUnsetAndAreSentOnTheNextLaunch) {
  const char* guards[] = {"ab_redeem", "ab_sign", "ab_interAd", "ab_interAd_2", "ab_redeem_2"};
  // Launch 1: the signature fails (wrong secret), so the backend refuses all five reports.
  Launch("Wrong0Secret0Wrong0Secret0Wrong0");
  h->rng->Push(10);
  h->rng->Push(70);
  ABTestManager::InitABTest();
  ASSERT_TRUE(StepUntil(*h, [&] {
    // Each poll counts the matching lines afresh, and the wait ends when all five tests have
    // logged their refusal.
    std::lock_guard<std::mutex> lock(linesMu);
    size_t n = 0;
    for (auto& [l, s] : lines) n += s.find("not accepted; it is tried again") != std::string::npos;
    return n == 5;
  }));
  // GetInt gives 0 for these guards, so the next launch sees the reports as still to be made.
  for (const char* g : guards) EXPECT_EQ(engine::PlayerPrefs::GetInt(g), 0) << g;
  EXPECT_EQ(server->Requests("api/ab_test_tag").size(), 5u);

  // Launch 2: the right secret; the slots keep their letters and their reports are made now.
  Launch();
  // No random values are queued this time: the letters must come from the preference file.
  ABTestManager::InitABTest();
  EXPECT_TRUE(StepUntil(*h, [&] {
    for (const char* g : guards)
      if (engine::PlayerPrefs::GetInt(g) != 1) return false;
    return true;
  }));
  size_t accepted = 0;
  for (auto& r : server->Requests("api/ab_test_tag")) {
    // The five refused rows of launch 1 are still in the table and are passed over here.
    if (!r.signatureOk) continue;
    ++accepted;
    if (r.params["test_name"] == "redeem_2") {
      EXPECT_EQ(r.params["test_group"], "A");  // the letter drawn on launch 1
    }
  }
  EXPECT_EQ(accepted, 5u);

  // Launch 3: nothing more.
  Launch();
  ABTestManager::InitABTest();
  backendtest::StepRealSeconds(*h, 0.3);
  // Five refused rows from launch 1 and five accepted from launch 2 make ten, so launch 3 added
  // none.
  EXPECT_EQ(server->Requests("api/ab_test_tag").size(), 10u);
}

TEST_F(AdminServiceBackend, ALargeAnswerEchoingTheKeyLeavesOnlyAShortRedactedPrefixInTheLog) {
  backendtest::LocalPeer peer;
  // The key and the secret stand near the start, where a logged prefix would include them. The
  // closing brace makes this an answer the game accepts, so it takes the "ok" path.
  const std::string big = std::string(R"({"status":1,"echo":")") + kKey + " " + kSecret + std::string(900000, 'e') + "\"}";
  peer.server.Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(big, "application/json");
  });
  ASSERT_TRUE(peer.Start());
  Launch(kSecret, peer.Url());
  AdminService::ReportLogin("af-test-1");
  ASSERT_TRUE(StepUntil(*h, [&] { return Logged("AdminService: api/login ok: "); }));
  std::lock_guard<std::mutex> lock(linesMu);
  size_t total = 0;
  for (auto& [l, s] : lines) {
    total += s.size();
    EXPECT_LT(s.size(), 600u) << s.substr(0, 200);
  }
  // The limit per line is not enough alone: 900000 characters split into lines of 500 would pass
  // it, but not this total.
  EXPECT_LT(total, 20000u);
  // (TearDown checks that neither the key nor the secret is in any line.)
}

}  // namespace

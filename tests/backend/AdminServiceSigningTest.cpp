// AdminService without a peer: the signature against digests computed independently, the common fields,
// the CSPRNG nonce, MD5 and Base64 vectors, the base-URL rule and the switched-off backend.
#include <gtest/gtest.h>

#include <mutex>

#include "backend/AdminService.h"
#include "backend/ScriptedTransport.h"
#include "backend/Utils.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"

using backendtest::ScriptedTransport;

namespace {

// Configure puts both strings into the settings, and the signature test expects kKey back as the
// app_key field. The reference digest there covers key and secret together, so a change to either
// one means computing that digest again outside the program.
constexpr const char* kKey = "K3yK3yK3yK3yK3y1";
constexpr const char* kSecret = "S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t12";

// Runs AdminService inside a harness whose HTTP goes to a ScriptedTransport, so a test reads what
// would have been sent from transport->sent and chooses the answers itself. SetUp leaves the
// backend switched on with an https URL; a test that wants another URL calls Configure again. Log
// output is collected in lines through a sink, which lets tests count warnings or look for a
// certain line.
class AdminServiceOffline : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::EnableStderr(false);
    // Worker steps log too: the sink may run on another thread.
    engine::Log::SetSink([this](engine::LogLevel l, const std::string& s) {
      std::lock_guard<std::mutex> lock(linesMu);
      lines.emplace_back(l, s);
    });
    transport = std::make_shared<ScriptedTransport>();
    TNetwork::InstallTransport(transport);
    h = std::make_unique<engine::test::Harness>();
    Configure("https://admin.example.test/");
  }
  void TearDown() override {
    h.reset();
    TNetwork::InstallTransport(nullptr);
    // The settings are emptied before Setup runs again, because Setup takes the URL and keys from
    // them; in the other order the backend would stay on for the next test.
    engine::Settings::Clear();
    AdminService::Setup();  // leave the backend off for whoever runs next
    // The sink captures this fixture, so it has to be gone before the object is destroyed; a later
    // log line would otherwise write into freed members.
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }
  void Configure(const std::string& url) {
    nlohmann::json s = {{"adminKey", kKey}, {"adminSecret", kSecret}};
    // An empty url leaves adminUrl out altogether, so passing "" exercises the missing setting and
    // not a setting with an empty value.
    if (!url.empty()) s["adminUrl"] = url;
    engine::Settings::Set(s);
    AdminService::Setup();
  }
  // Returns the first match. The "<absent>" marker keeps a missing field apart from one that is
  // present with an empty value, which is legal here, as with af_id.
  static std::string Field(const FormParams& p, const std::string& name) {
    for (auto& [k, v] : p)
      if (k == name) return v;
    return "<absent>";
  }
  // Keeps the order of the parameters, so comparing the result checks position as well as
  // presence.
  static std::vector<std::string> Names(const FormParams& p) {
    std::vector<std::string> out;
    for (auto& kv : p) out.push_back(kv.first);
    return out;
  }

  std::shared_ptr<ScriptedTransport> transport;
  std::unique_ptr<engine::test::Harness> h;
  std::mutex linesMu;
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// Reference digests: md5 of the lower-cased signed text, computed outside the program (md5sum).
TEST_F(AdminServiceOffline, SignatureMatchesAnIndependentlyComputedDigest) {
  // The fields are deliberately out of name order: content is first here but third in the signed
  // text, which is sorted by name. The empty af_id is signed as its bare name without "=", while a
  // field with a value is signed as name=value.
  FormParams p = {{"content", "A&B=C d"},     {"af_id", ""},      {"bundle_id", "tessaly.spin.toss.rewards"},
                  {"timestamp", "1767225600"}, {"version", "6"}, {"nonce", "aB3dE9"}};
  // Signed text: af_id&bundle_id=tessaly.spin.toss.rewards&content=A%26B%3dC%20d&nonce=aB3dE9&
  //              timestamp=1767225600&version=6&app_key=<key><secret>
  AdminService::Signature(p);
  // Signature appends to the list it is given: six fields plus signature and app_key make eight.
  // The check is fatal because p[6] and p[7] would be out of range on a shorter list.
  ASSERT_EQ(p.size(), 8u);
  // The signature is upper-case hex, although Utils::GetMD5Hash returns lower case; the comparison
  // is exact, so the case matters.
  EXPECT_EQ(p[6], (std::pair<std::string, std::string>{"signature", "8788E400F4FB393679B2FD6C39C86365"}));
  EXPECT_EQ(p[7], (std::pair<std::string, std::string>{"app_key", kKey}));
}

TEST_F(AdminServiceOffline, CaseOfValuesDoesNotChangeTheSignatureButTravelsUnchanged) {
  FormParams upper = {{"content", "A&B=C d"}, {"nonce", "aB3dE9"}};
  FormParams lower = {{"content", "a&b=c d"}, {"nonce", "ab3de9"}};
  // Differs from lower in one letter, d against e. Without this third list the test would also
  // pass if the values were left out of the digest.
  FormParams other = {{"content", "a&b=c e"}, {"nonce", "ab3de9"}};
  AdminService::Signature(upper);
  AdminService::Signature(lower);
  AdminService::Signature(other);
  EXPECT_EQ(Field(upper, "signature"), Field(lower, "signature"));
  EXPECT_NE(Field(lower, "signature"), Field(other, "signature"));
  EXPECT_EQ(Field(upper, "content"), "A&B=C d");
}

TEST_F(AdminServiceOffline, SeparatorsInValuesAreEscapedInTheSignedText) {
  // Unescaped, {"a": "1&b=2"} and {"a": "1", "b": "2"} would sign the same text "a=1&b=2&".
  FormParams joined = {{"a", "1&b=2"}};
  FormParams split = {{"a", "1"}, {"b", "2"}};
  AdminService::Signature(joined);
  AdminService::Signature(split);
  EXPECT_NE(Field(joined, "signature"), Field(split, "signature"));
}

TEST_F(AdminServiceOffline, CommonParamsAddsFourFieldsInOrderOnlyWhenAbsent) {
  h->clock->SetUnixMillis(1767225600400);  // .4 s rounds down
  FormParams p = AdminService::CommonParams({{"af_id", "x"}});
  // The caller's field keeps its place in front, and the four common ones follow in a fixed order.
  EXPECT_EQ(Names(p), (std::vector<std::string>{"af_id", "bundle_id", "timestamp", "version", "nonce"}));
  EXPECT_EQ(Field(p, "bundle_id"), "tessaly.spin.toss.rewards");
  EXPECT_EQ(Field(p, "timestamp"), "1767225600");
  EXPECT_EQ(Field(p, "version"), "6");
  EXPECT_EQ(Field(p, "nonce").size(), 6u);

  h->clock->SetUnixMillis(1767225600600);  // .6 s rounds up
  EXPECT_EQ(Field(AdminService::CommonParams(), "timestamp"), "1767225601");

  // A field the caller already supplied is neither replaced nor moved, so only bundle_id and
  // timestamp are appended.
  FormParams kept = AdminService::CommonParams({{"nonce", "fixed0"}, {"version", "9"}});
  EXPECT_EQ(Names(kept), (std::vector<std::string>{"nonce", "version", "bundle_id", "timestamp"}));
  EXPECT_EQ(Field(kept, "nonce"), "fixed0");
}

TEST_F(AdminServiceOffline, NonceIsDrawnFromTheCryptoSourceOverTheWholeAlphabet) {
  // A scripted word k below 62 picks letter k of 0-9A-Za-z.
  for (uint32_t w : {0u, 9u, 10u, 35u, 36u, 61u}) h->crypto->Push(w);
  EXPECT_EQ(Utils::GetRandomString(), "09AZaz");
  // Same instant, same engine state: still different nonces.
  EXPECT_NE(Utils::GetRandomString(), Utils::GetRandomString());
}

TEST(AdminServiceUtils, Md5AndBase64KnownVectors) {
  EXPECT_EQ(Utils::GetMD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Utils::GetMD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Utils::GetMD5Hash("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // The lengths cover each padding case: one byte over a multiple of three ends in "==", two bytes
  // over end in "=", and a full group has none. The JSON row has 33 bytes and so gives 44
  // characters without padding.
  const std::pair<const char*, const char*> b64[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
      {"{\"os\":\"X\",\"name\":\"h\",\"model\":\"m\"}", "eyJvcyI6IlgiLCJuYW1lIjoiaCIsIm1vZGVsIjoibSJ9"}};
  for (auto& [in, out] : b64) EXPECT_EQ(Utils::Base64Encode(in), out) << in;
}

TEST(AdminServiceUtils, DeviceInfoIsCompactJsonWithOsNameModelInOrder) {
  const std::string& info = Utils::GetDeviceInfo();
  // ordered_json keeps the keys as they stand in the text. Plain nlohmann::json would sort them to
  // model, name, os and hide the order being tested.
  auto j = nlohmann::ordered_json::parse(info);
  ASSERT_EQ(j.size(), 3u);
  auto it = j.begin();
  EXPECT_EQ(it.key(), "os");
  EXPECT_EQ((++it).key(), "name");
  EXPECT_EQ((++it).key(), "model");
  // dump() without an indent writes no white space, so equality with the original text shows that
  // it is compact.
  EXPECT_EQ(info, j.dump());
}

struct UrlCase {
  const char* url;
  bool allowed;
};

TEST(AdminServiceUrl, HttpsEverywhereHttpOnlyOnLoopback) {
  // The scheme is matched without regard to case, and all of 127.x.x.x counts as loopback. The
  // refused rows include hosts that merely begin with a loopback name, a user part before the
  // host, a missing scheme and an empty host.
  const UrlCase cases[] = {
      {"https://admin.example.com/", true},   {"HTTPS://Admin.Example.com/", true},
      {"http://127.0.0.1:8080/", true},       {"http://127.3.4.5/", true},
      {"http://localhost:9000/", true},       {"http://[::1]:9000/", true},
      {"http://admin.example.com/", false},   {"http://10.0.0.2/", false},
      {"http://127.0.0.1.evil.test/", false}, {"http://localhost.evil.test/", false},
      {"http://user@evil.test/", false},      {"ftp://admin.example.com/", false},
      {"admin.example.com/", false},          {"https:///nohost", false},
  };
  for (auto& c : cases) EXPECT_EQ(AdminService::IsAllowedBaseUrl(c.url), c.allowed) << c.url;
}

TEST_F(AdminServiceOffline, RefusedOrMissingUrlSwitchesTheBackendOffWithOneLine) {
  for (const std::string url : {"", "http://admin.example.com/"}) {
    // Emptied before Configure, so that the count below covers the warning given while the URL is
    // being set up.
    lines.clear();
    Configure(url);
    EXPECT_FALSE(AdminService::Enabled()) << url;
    AdminService::ReportABTest("redeem", "B", 1);
    AdminService::ReportLogin("af");
    AdminService::ReportDevice("af");
    AdminService::ReportAdWorth("src", "net", "0.1", "1009");
    // Gives anything that was queued a few frames to reach the transport before its absence is
    // checked.
    h->Step(5);
    EXPECT_TRUE(transport->sent.empty()) << url;
    // A guard set while the backend is off would suppress the report for good once a backend is
    // configured.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("ab_redeem")) << "the guard must wait for a backend";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("app_first_login"));
    int warnings = 0;
    for (auto& [l, s] : lines) warnings += l == engine::LogLevel::Warn;
    // The single warning belongs to the setup; the four report calls must add none of their own.
    EXPECT_EQ(warnings, 1) << url;
  }
}

TEST_F(AdminServiceOffline, ABReportIsGuardedPerTestName) {
  transport->autoAnswer = [](size_t) { return ScriptedTransport::Ok(R"({"status":1,"data":{}})"); };
  AdminService::ReportABTest("sign", "B", 2);
  // Dropped even though its group differs and the stored guard is not set yet: no frame has run
  // since the first call. A report still under way therefore has to block the same test name too.
  AdminService::ReportABTest("sign", "A", 2);
  AdminService::ReportABTest("redeem_2", "A", 5);
  h->Step(2);  // the guards are set when the answers have come back
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ab_sign"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ab_redeem_2"), 1);
  ASSERT_EQ(transport->sent.size(), 2u);
  // The first call wins, so group B is the one on the wire.
  EXPECT_NE(transport->sent[0].transfer.body.find("test_group_name=sign_B"), std::string::npos);
  EXPECT_NE(transport->sent[1].transfer.body.find("test_no=5"), std::string::npos);
}

TEST_F(AdminServiceOffline, AbsentAttributionIdSignsTheBareNameAndSendsAnEmptyField) {
  AdminService::SetAttributionIdSource(nullptr);
  AdminService::ReportABTest("interAd", "B", 3);
  ASSERT_EQ(transport->sent.size(), 1u);
  // rfind with position 0 matches only at the start of the body, so this is a prefix test. No
  // frame is stepped first: the report reaches the transport within the call.
  EXPECT_EQ(transport->sent[0].transfer.body.rfind("af_id=&test_no=3&", 0), 0u) << transport->sent[0].transfer.body;
}

TEST_F(AdminServiceOffline, FailedWorthAnswerLogsItsLineAndKeepsNoWorth) {
  engine::Log::EnableDebug(true);
  transport->autoAnswer = [](size_t) { return ScriptedTransport::NetworkDown(); };
  // Missing arguments do not become empty fields: the body below carries network_id_empty and
  // ad_source_empty in their place. Only af_id is sent empty.
  AdminService::ReportAdWorth(std::nullopt, std::nullopt, "0", std::nullopt);
  h->Step(3);
  engine::Log::EnableDebug(false);
  ASSERT_EQ(transport->sent.size(), 1u);  // no retries for ad worth
  const std::string& body = transport->sent[0].transfer.body;
  EXPECT_EQ(body.rfind("af_id=&network_id=network_id_empty&ad_source=ad_source_empty&revenue=0&type=1&", 0), 0u)
      << body;
  EXPECT_FALSE(AdminService::LastAdWorth().has_value());
  bool sawLine = false;
  // Compares the whole line, so a prefix or suffix added to the message would make this fail.
  for (auto& [l, s] : lines) sawLine |= s == "回传价值error";
  EXPECT_TRUE(sawLine);
}

}  // namespace

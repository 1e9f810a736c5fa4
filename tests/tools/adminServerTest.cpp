// vostrel-admin on its own, spoken to with hand-made requests: a request signed outside the program is
// accepted and recorded in arrival order; a wrong signature or key gets the 401 answer and is recorded
// as refused; ad worth answers a number; unknown paths are refused; only loopback is served.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <cstdlib>

#include "backend/AdminServerProcess.h"

using backendtest::AdminServerProcess;

namespace {

constexpr const char* kKey = "Qk7Vn2Lx9Pd4Rt6W";
constexpr const char* kSecret = "z8Hc3Jm5Nq1Bs7Df2Gk4Lp6Tv9Xw0Ya";
// md5 of "af_id&bundle_id=tessaly.spin.toss.rewards&nonce=ab12cd&test_no=1&timestamp=1767225600&version=6&
// app_key=" + key + secret, lower-cased, in upper-case hex (computed with md5sum).
constexpr const char* kBody =
    "af_id=&test_no=1&nonce=Ab12Cd&timestamp=1767225600&version=6&bundle_id=tessaly.spin.toss.rewards"
    "&signature=1800991CFE6B5B31892E4401C4E6FE54&app_key=Qk7Vn2Lx9Pd4Rt6W";

class AdminServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<AdminServerProcess>(kKey, kSecret, std::vector<std::string>{"--worth", "0.125"});
    ASSERT_TRUE(server->Running()) << server->StartError();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
  }
  httplib::Result Post(const std::string& path, const std::string& body) {
    return client->Post(path.c_str(), body, "application/x-www-form-urlencoded");
  }
  std::unique_ptr<AdminServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(AdminServer, AcceptsARequestSignedOutsideTheProgramAndRecordsIt) {
  auto res = Post("/api/ab_test_tag", kBody);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"status":1,"data":{}})");
  auto rows = server->Requests();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, "api/ab_test_tag");
  EXPECT_TRUE(rows[0].signatureOk);
  EXPECT_EQ(rows[0].signedNames, "af_id,bundle_id,nonce,test_no,timestamp,version");
  EXPECT_EQ(rows[0].params.dump(),
            R"({"af_id":"","test_no":"1","nonce":"Ab12Cd","timestamp":"1767225600","version":"6",)"
            R"("bundle_id":"tessaly.spin.toss.rewards","signature":"1800991CFE6B5B31892E4401C4E6FE54",)"
            R"("app_key":"Qk7Vn2Lx9Pd4Rt6W"})");
  EXPECT_GT(rows[0].receivedAtMs, 1600000000000);
}

struct Tampered {
  const char* what;
  std::string body;
};

TEST_F(AdminServer, RefusesTamperedRequestsWith401AndRecordsThem) {
  std::string body = kBody;
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string b = body;
    b.replace(b.find(from), from.size(), to);
    return b;
  };
  const Tampered cases[] = {
      {"changed value", replace("test_no=1", "test_no=2")},
      {"changed signature", replace("signature=18", "signature=19")},
      {"other app key", replace("app_key=Qk7V", "app_key=Xk7V")},
      {"no signature", replace("&signature=1800991CFE6B5B31892E4401C4E6FE54", "")},
      {"added field", body + "&extra=1"},
  };
  for (auto& c : cases) {
    auto res = Post("/api/ab_test_tag", c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 401) << c.what;
    EXPECT_EQ(res->body, R"({"status":0,"msg":"bad signature"})") << c.what;
  }
  auto rows = server->Requests("api/ab_test_tag");
  ASSERT_EQ(rows.size(), std::size(cases));
  for (auto& r : rows) EXPECT_FALSE(r.signatureOk);
}

TEST_F(AdminServer, AdWorthAnswersItsWorthAsANumber) {
  // The same signed fields are valid on any path: the path is not part of the signature.
  auto res = Post("/api/ad_worth", kBody);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  auto j = nlohmann::json::parse(res->body);
  EXPECT_EQ(j["status"], 1);
  ASSERT_TRUE(j["data"]["worth"].is_number());
  EXPECT_DOUBLE_EQ(j["data"]["worth"].get<double>(), 0.125);
}

TEST_F(AdminServer, UnknownPathsAreRefusedAndGetIsNotServed) {
  auto res = Post("/api/unknown", kBody);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  auto get = client->Get("/api/login");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
}

TEST_F(AdminServer, ListensOnLoopbackOnly) {
  // Any other local address of this machine must not answer. 127.0.0.2 is loopback too but a
  // different address: a server bound to 0.0.0.0 would answer there, one bound to 127.0.0.1 does not.
  httplib::Client other("127.0.0.2", server->Port());
  other.set_connection_timeout(1, 0);
  auto res = other.Post("/api/login", kBody, "application/x-www-form-urlencoded");
  EXPECT_FALSE(res) << "answered on 127.0.0.2";
}

TEST(AdminServerOptions, MissingOptionsFailWithUsage) {
  std::string bin = std::string(VOSTREL_BIN_DIR) + "/vostrel-admin";
  // No secret (and none from the environment): usage and exit status 2, without serving.
  std::string cmd = "env -u VOSTREL_ADMIN_SECRET timeout 10 " + bin + " --port 0 --db /dev/null --app-key K 2>/dev/null";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 2);
}

}  // namespace

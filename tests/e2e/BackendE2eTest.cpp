// The game and the reference backend, both real programs: a first launch reports its five A/B groups,
// its device and its login, every request signed with the configured key and secret; a second launch,
// on a first one's data dir, reports only its login. The secret never travels and never reaches the log.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "backend/AdminServerProcess.h"
#include "e2e/E2eKit.h"

using backendtest::AdminServerProcess;
using backendtest::RecordedRequest;
using e2e::RunGame;
using e2e::TempDir;

namespace {

constexpr const char* kKey = "Rk2Vw8Lz4Pd6Qt1X";
constexpr const char* kSecret = "m3Hc9Jq5Nx1Bs7Df2Gk4Lp6Tv8Yw0Za";
constexpr double kRunBound = 90;

// The five A/B slots: the test name and number each report carries, and the slot's store key.
struct Slot {
  const char* testName;
  const char* testNo;
  const char* storeKey;
};
const Slot kSlots[] = {{"redeem", "1", "AB_Redeem"},
                       {"sign", "2", "AB_Sign"},
                       {"interAd", "3", "AB_InterAd"},
                       {"interAd_2", "4", "AB_InterAdNew"},
                       {"redeem_2", "5", "AB_RedeemNew"}};

std::string Field(const RecordedRequest& r, const char* name) {
  auto it = r.params.find(name);
  return it != r.params.end() && it->is_string() ? it->get<std::string>() : std::string("<absent>");
}

std::string Summary(const std::vector<RecordedRequest>& rows) {
  std::string s;
  for (auto& r : rows) s += "  " + r.path + (r.signatureOk ? " ok " : " BAD ") + r.params.dump() + "\n";
  return s.empty() ? "  (no requests)\n" : s;
}

class E2eBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<AdminServerProcess>(kKey, kSecret);
    ASSERT_TRUE(server->Running()) << server->StartError();
    settings = tmp / "settings.json";
    nlohmann::json s = {{"adminUrl", server->BaseUrl()}, {"adminKey", kKey}, {"adminSecret", kSecret}};
    ASSERT_TRUE(e2e::WriteText(settings, s.dump()));
  }
  void TearDown() override { server.reset(); }  // stops the server process

  // A launch as a player's start: real time, every answer arriving when it comes. Two seconds take the
  // start-up and its reports past the loading scene with room to spare.
  e2e::RunResult Launch() {
    return RunGame({"--headless", "--seconds", "2", "--data-dir", data, "--settings", settings}, tmp.path(),
                   kRunBound);
  }
  // The same start-up run fast, its answers on the game clock: how a case gets a first launch's data dir.
  e2e::RunResult FastLaunch() {
    return RunGame({"--headless", "--fast", "--seconds", "2", "--data-dir", data, "--settings", settings},
                   tmp.path(), kRunBound);
  }

  TempDir tmp;
  std::string data = tmp / "data";
  std::string settings;
  std::unique_ptr<AdminServerProcess> server;
};

}  // namespace

TEST_F(E2eBackend, AFirstLaunchReportsFiveSignedABGroupsItsDeviceAndItsLogin) {
  auto first = Launch();
  ASSERT_TRUE(first.exitCode) << first.described;
  ASSERT_EQ(*first.exitCode, 0) << first.described;

  auto rows = server->Requests();
  auto ab = server->Requests("api/ab_test_tag");
  ASSERT_EQ(ab.size(), 5u)
      << "a first launch should report each of the five A/B slots once (the loading scene assigns them at "
         "start-up); the backend recorded:\n"
      << Summary(rows);

  std::string error;
  auto prefs = e2e::ReadPrefs(data + "/prefs.db", &error);
  ASSERT_TRUE(prefs) << error;
  std::set<std::string> seen;
  for (auto& r : ab) {
    EXPECT_TRUE(r.signatureOk) << "the backend refused the signature of " << r.params.dump();
    EXPECT_EQ(Field(r, "app_key"), kKey);
    const std::string name = Field(r, "test_name");
    const Slot* slot = nullptr;
    for (auto& s : kSlots)
      if (name == s.testName) slot = &s;
    ASSERT_TRUE(slot) << "unknown test_name in " << r.params.dump();
    EXPECT_TRUE(seen.insert(name).second) << name << " reported twice";
    EXPECT_EQ(Field(r, "test_no"), slot->testNo) << name;
    // The group reported is the letter the game kept for the slot.
    const std::string letter = (*prefs)[slot->storeKey];
    EXPECT_TRUE(letter == "A" || letter == "B") << slot->storeKey << " = '" << letter << "'";
    EXPECT_EQ(Field(r, "test_group"), letter) << name;
    EXPECT_EQ(Field(r, "test_group_name"), name + "_" + letter);
  }

  auto device = server->Requests("api/device");
  auto login = server->Requests("api/login");
  ASSERT_EQ(device.size(), 1u) << Summary(rows);
  ASSERT_EQ(login.size(), 1u) << Summary(rows);
  for (auto* r : {&device[0], &login[0]}) {
    EXPECT_TRUE(r->signatureOk) << r->path << " " << r->params.dump();
    // The advertising id the game stored is the one it reported.
    EXPECT_EQ(Field(*r, "idfa"), (*prefs)["User_Idfa"]) << r->path;
    EXPECT_FALSE((*prefs)["User_Idfa"].empty());
  }
  EXPECT_NE(Field(device[0], "device_info"), "") << device[0].params.dump();

  // The secret is only mixed into signatures: never sent, never logged.
  for (auto& r : rows) EXPECT_EQ(r.params.dump().find(kSecret), std::string::npos) << r.path << " carries the secret";
  EXPECT_EQ(e2e::ReadText(data + "/vostrel.log").find(kSecret), std::string::npos) << "the log holds the secret";
  EXPECT_EQ(first.err.find(kSecret), std::string::npos) << "stderr holds the secret";
  EXPECT_EQ(first.out.find(kSecret), std::string::npos) << "stdout holds the secret";

}

TEST_F(E2eBackend, ASecondLaunchReportsOnlyItsLogin) {
  // The data dir of a first launch whose reports all arrived.
  auto first = FastLaunch();
  ASSERT_TRUE(first.exitCode) << first.described;
  ASSERT_EQ(*first.exitCode, 0) << first.described;
  ASSERT_EQ(server->Requests("api/ab_test_tag").size(), 5u) << Summary(server->Requests());
  ASSERT_EQ(server->Requests("api/device").size(), 1u) << Summary(server->Requests());

  // Second launch, same data dir: the groups are already reported, the device too; the login is sent
  // on every start.
  const size_t before = server->Requests().size();
  auto second = Launch();
  ASSERT_TRUE(second.exitCode) << second.described;
  ASSERT_EQ(*second.exitCode, 0) << second.described;
  auto all = server->Requests();
  std::vector<RecordedRequest> added(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  std::map<std::string, int> byPath;
  for (auto& r : added) ++byPath[r.path];
  EXPECT_EQ(byPath["api/ab_test_tag"], 0) << "the second launch reported A/B groups again:\n" << Summary(added);
  EXPECT_EQ(byPath["api/device"], 0) << "the second launch reported the device again:\n" << Summary(added);
  EXPECT_EQ(byPath["api/login"], 1) << Summary(added);
  for (auto& r : added) EXPECT_TRUE(r.signatureOk) << r.path;
}

TEST_F(E2eBackend, AWrongSecretIsRefusedByTheBackendAndTheGameStillRuns) {
  // The same game against a backend that holds another secret: every report arrives, is refused as
  // badly signed, and the game goes on with its own state.
  nlohmann::json s = {{"adminUrl", server->BaseUrl()}, {"adminKey", kKey},
                      {"adminSecret", "x0000000000000000000000000000000"}};
  ASSERT_TRUE(e2e::WriteText(settings, s.dump()));
  auto run = Launch();
  ASSERT_TRUE(run.exitCode) << run.described;
  EXPECT_EQ(*run.exitCode, 0) << run.described;
  auto rows = server->Requests();
  ASSERT_EQ(server->Requests("api/ab_test_tag").size(), 5u) << Summary(rows);
  for (auto& r : rows) EXPECT_FALSE(r.signatureOk) << "signed right with the wrong secret: " << r.path;
  auto prefs = e2e::ReadPrefs(data + "/prefs.db");
  ASSERT_TRUE(prefs);
  EXPECT_EQ((*prefs)["AB_Sign"], "B");
}

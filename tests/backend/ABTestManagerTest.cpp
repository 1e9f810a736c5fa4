// The A/B slots: assignment on a fresh store, nothing new on a second launch, only the empty slot drawn
// and reported, letters from an earlier version kept. Reports go to the real AdminService over a scripted
// transport; the store (letters and report guards) and the recorded requests show what happened.
#include "backend/ABTestManager.h"

#include <gtest/gtest.h>

#include "backend/AdminService.h"
#include "backend/ScriptedTransport.h"
#include "backend/TNetwork.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/store/PlayerPrefs.h"
#include "harness/Harness.h"

using backendtest::ScriptedTransport;
using engine::PlayerPrefs;

namespace {

// Both arrays follow the same slot order, which is also that of the report numbers 1 to 5, so one
// index means one slot in either.
const char* const kKeys[] = {"AB_Redeem", "AB_Sign", "AB_InterAd", "AB_InterAdNew", "AB_RedeemNew"};
const char* const kGuards[] = {"ab_redeem", "ab_sign", "ab_interAd", "ab_interAd_2", "ab_redeem_2"};

// A launch is played by calling InitABTest; calling it again on the same store is the next launch.
// The harness's rng supplies the draws.
class ABTestManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::EnableStderr(false);
    transport = std::make_shared<ScriptedTransport>();
    // By default each report is accepted; tests about refusals or late answers replace this
    // function.
    transport->autoAnswer = [](size_t) { return ScriptedTransport::Ok("{\"status\":1}"); };
    TNetwork::InstallTransport(transport);
    h = std::make_unique<engine::test::Harness>();
    engine::Settings::Set({{"adminUrl", "https://admin.example.test/"},
                           {"adminKey", "K3yK3yK3yK3yK3y1"},
                           {"adminSecret", "S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t12"}});
    // Setup comes after the settings so that the service works with these values. TearDown clears
    // them and calls it again, so they do not stay behind for other tests.
    AdminService::Setup();
  }
  void TearDown() override {
    h.reset();
    TNetwork::InstallTransport(nullptr);
    engine::Settings::Clear();
    AdminService::Setup();
    engine::Log::EnableStderr(true);
  }
  // The (test_no, test_group) of every A/B report request sent so far.
  std::vector<std::string> Reports() {
    // The frames send the waiting requests and deliver their answers, so calling this also lets
    // the guards be set.
    h->Step(3);
    std::vector<std::string> out;
    for (auto& s : transport->sent) {
      if (s.transfer.url.find("ab_test_tag") == std::string::npos) continue;
      out.push_back(Field(s.transfer.body, "test_no") + Field(s.transfer.body, "test_group"));
    }
    return out;
  }
  static std::string Field(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    size_t at = 0;
    while ((at = body.find(key, at)) != std::string::npos) {
      // A match counts only at the start of the body or after '&'. Looking for test_no must not
      // stop at a longer name that merely ends in it.
      if (at == 0 || body[at - 1] == '&') {
        size_t end = body.find('&', at);
        return body.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
      }
      at += key.size();
    }
    // A missing field gives "?", which can be told apart from a field that is present but empty.
    return "?";
  }
  std::vector<std::string> Letters() {
    std::vector<std::string> out;
    for (ABType t : {ABType::Redeem, ABType::Sign, ABType::InterAd, ABType::InterAdNew, ABType::RedeemNew})
      out.push_back(ABTestManager::GetAB(t));
    return out;
  }

  std::shared_ptr<ScriptedTransport> transport;
  std::unique_ptr<engine::test::Harness> h;
};

TEST_F(ABTestManagerTest, FreshInstallation) {
  EXPECT_EQ(Letters(), std::vector<std::string>(5, ""));  // before the first InitABTest: neither letter
  struct Case {
    uint32_t interAdNewWord, redeemNewWord;
    const char* interAdNew;
    const char* redeemNew;
  } cases[] = {{10, 70, "B", "A"}, {99, 0, "A", "B"}, {49, 50, "B", "A"}};
  for (const Case& c : cases) {
    // This removes letters and guards alike, so each row is a first launch.
    PlayerPrefs::DeleteAll();
    transport->sent.clear();
    // The first word decides InterAdNew and the second RedeemNew. Values below 50 give B: in the
    // last row 49 gives B and 50 gives A.
    h->rng->Push(c.interAdNewWord);
    h->rng->Push(c.redeemNewWord);
    ABTestManager::InitABTest();
    // The other three slots get B without a draw, so two words are used up exactly.
    EXPECT_EQ(h->rng->Remaining(), 0u) << "one engine draw per drawn slot";
    EXPECT_EQ(Letters(), (std::vector<std::string>{"B", "B", "B", c.interAdNew, c.redeemNew}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"1B", "2B", "3B", std::string("4") + c.interAdNew,
                                                   std::string("5") + c.redeemNew}));
    // Set once the answers came back (Reports() stepped the frames that deliver them).
    for (const char* g : kGuards) EXPECT_EQ(PlayerPrefs::GetInt(g), 1) << g;
  }
}

TEST_F(ABTestManagerTest, SecondLaunchChangesNothingAndReportsNothing) {
  h->rng->Push(0);
  h->rng->Push(99);
  ABTestManager::InitABTest();
  const auto first = Letters();
  // Called for its frames: the answers arrive in them and the guards are set before the second
  // launch.
  Reports();
  const size_t sentBefore = transport->sent.size();

  // The words are swapped against the first launch, so a new draw would change both letters.
  h->rng->Push(99);
  h->rng->Push(0);
  ABTestManager::InitABTest();
  EXPECT_EQ(Letters(), first);
  EXPECT_EQ(h->rng->Remaining(), 2u);  // nothing drawn
  // The list covers the requests since the start of the test, so five means that none was added.
  EXPECT_EQ(Reports().size(), 5u);
  EXPECT_EQ(transport->sent.size(), sentBefore);
}

TEST_F(ABTestManagerTest, OnlyTheEmptyRedeemNewSlotIsDrawnAndReported) {
  const char* earlier[] = {"B", "A", "B", "A"};
  for (int i = 0; i < 4; ++i) PlayerPrefs::SetString(kKeys[i], earlier[i]);  // an earlier version's slots
  h->rng->Push(3);
  ABTestManager::InitABTest();
  EXPECT_EQ(Letters(), (std::vector<std::string>{"B", "A", "B", "A", "B"}));  // "A" in Sign is kept
  EXPECT_EQ(h->rng->Remaining(), 0u);
  // The four letters found in the store are not reported, so their guards stay unset.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PlayerPrefs::GetInt(kGuards[i]), 0) << kGuards[i];
  EXPECT_EQ(Reports(), std::vector<std::string>{"5B"});
  EXPECT_EQ(PlayerPrefs::GetInt("ab_redeem_2"), 1);
}

TEST_F(ABTestManagerTest, LettersLiveUnderTheSlotNames) {
  for (ABType t : {ABType::Redeem, ABType::Sign, ABType::InterAd, ABType::InterAdNew, ABType::RedeemNew})
    PlayerPrefs::SetString(std::string("AB_") + ABTestManager::Name(t), "A");
  EXPECT_EQ(Letters(), std::vector<std::string>(5, "A"));
  // The letters were written under the name the manager gives and are read here by the literal
  // key, so a renamed slot would show.
  for (const char* k : kKeys) EXPECT_EQ(PlayerPrefs::GetString(k), "A") << k;
}

struct GuardCase {
  const char* what;
  HttpResult answer;
};

TEST_F(ABTestManagerTest, AGuardIsSetOnlyWhenTheBackendAcceptedTheReport) {
  // The answers fail at four different points: no reply, the HTTP status, the status in the body,
  // and a body that cannot be parsed.
  const GuardCase cases[] = {
      {"network down", ScriptedTransport::NetworkDown()},
      {"refused signature", ScriptedTransport::Status(401, R"({"status":0,"msg":"bad signature"})")},
      {"status 0", ScriptedTransport::Ok(R"({"status":0})")},
      {"not JSON", ScriptedTransport::Ok("{oops}")},
  };
  for (auto& c : cases) {
    PlayerPrefs::DeleteAll();
    transport->sent.clear();
    transport->autoAnswer = [&c](size_t) { return c.answer; };
    // Two zeros give B in both drawn slots, which is why the lists below contain nothing but B.
    h->rng->Push(0);
    h->rng->Push(0);
    ABTestManager::InitABTest();
    EXPECT_EQ(Reports().size(), 5u) << c.what;
    for (const char* g : kGuards) EXPECT_EQ(PlayerPrefs::GetInt(g), 0) << c.what << " " << g;
    // The next launch sends the five again (slots unchanged, nothing drawn), and this time they pass.
    transport->autoAnswer = [](size_t) { return ScriptedTransport::Ok("{\"status\":1}"); };
    ABTestManager::InitABTest();
    EXPECT_EQ(h->rng->Remaining(), 0u);
    // The recorded requests were not cleared in between, so the five refused ones come first and
    // the five repeated ones follow.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"1B", "2B", "3B", "4B", "5B", "1B", "2B", "3B", "4B", "5B"}))
        << c.what;
    for (const char* g : kGuards) EXPECT_EQ(PlayerPrefs::GetInt(g), 1) << c.what << " " << g;
    // And once more: nothing.
    ABTestManager::InitABTest();
    EXPECT_EQ(Reports().size(), 10u) << c.what;
  }
}

TEST_F(ABTestManagerTest, AReportStillOnTheWireIsNotSentTwice) {
  transport->autoAnswer = nullptr;  // answers wait
  AdminService::ReportABTest("sign", "B", 2);
  // The stored guard is still 0 here, because no answer has come; the second call has to be held
  // back by the request that is under way.
  AdminService::ReportABTest("sign", "B", 2);
  EXPECT_EQ(Reports().size(), 1u);
  transport->Answer(0, ScriptedTransport::Ok("{\"status\":1}"));
  h->Step(2);
  EXPECT_EQ(PlayerPrefs::GetInt("ab_sign"), 1);
  // With the answer in, the stored guard is what stops this call.
  AdminService::ReportABTest("sign", "B", 2);
  EXPECT_EQ(Reports().size(), 1u);
}

}  // namespace

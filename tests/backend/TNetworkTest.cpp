// The request runner against a scripted transport: escaping, the body rule, time-outs, retries and their
// timing in game time, cancelling, the method switch and RunAsync.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "backend/ScriptedTransport.h"
#include "backend/TNetwork.h"
#include "engine/core/Log.h"
#include "harness/Harness.h"

using backendtest::ScriptedTransport;

namespace {

// ---------------------------------------------------------------- escaping

struct EncodeCase {
  const char* in;
  // Expected text escapes each UTF-8 byte on its own with two lower-case hex digits, so the two
  // bytes of é come out as %c3%a9 and a space becomes %20, not a plus sign.
  const char* out;
};

TEST(TNetworkUrlEncode, EscapesReservedAndNonAsciiKeepsUnreserved) {
  const EncodeCase cases[] = {
      {"a b", "a%20b"},
      {"a+b", "a%2bb"},
      {"a=b", "a%3db"},
      {"a&b", "a%26b"},
      {"AZaz09-_.~()*", "AZaz09-_.~()*"},
      {"\xc3\xa9", "%c3%a9"},                 // é
      {"\xe4\xb8\xad", "%e4%b8%ad"},          // 中
      {"@;:<>?\"'/\\!#%$,{}|^[]`", "%40%3b%3a%3c%3e%3f%22%27%2f%5c%21%23%25%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"\t\n\x7f", "%09%0a%7f"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(TNetwork::UrlEncode(c.in), c.out) << "input: " << c.in;
}

TEST(TNetworkUrlEncode, DecodeInvertsEncodeAndReadsPlusAsSpace) {
  const char* texts[] = {"a b+c=d&e", "\xc3\xa9t\xc3\xa9 100%", "{\"k\":[1,2]}", "~*()"};
  // The percent sign in "100%" must itself be escaped for this to hold: encoded as %25 it decodes
  // back to a single percent sign, and the literal plus in the first text survives because it
  // travels as %2b.
  for (const char* t : texts) EXPECT_EQ(TNetwork::UrlDecode(TNetwork::UrlEncode(t)), t);
  // The bare plus turns into a space while %2B and %2b both give a plus, so a plus that comes out
  // of an escape is not converted a second time. Hex digits are accepted in either case, although
  // UrlEncode writes lower case.
  EXPECT_EQ(TNetwork::UrlDecode("a+b%2B%2bc"), "a b++c");
  EXPECT_EQ(TNetwork::UrlDecode("%E4%B8%AD"), "\xe4\xb8\xad");
  EXPECT_EQ(TNetwork::UrlDecode("100%"), "100%");    // a malformed escape is kept
  // Neither escape can be decoded: "zz" is not hexadecimal and "%4" ends one digit short. Both
  // pass through unchanged instead of being dropped.
  EXPECT_EQ(TNetwork::UrlDecode("%zz%4"), "%zz%4");
}

// ---------------------------------------------------------------- the body rule

struct BodyCase {
  const char* name;
  HttpResult result;
  bool valid;
};

TEST(TNetworkBody, ValidityRule) {
  // The rule looks at the two ends of the body independently and parses nothing: the first
  // character must be { or [ and the last } or ], which is why "{]" passes and one leading space
  // fails. The body must also be present, the transfer must have no network error, and the status
  // must be acceptable: 200 and 304 pass here, while 0, 404 and 500 fail even with a well-formed
  // body.
  const BodyCase cases[] = {
      {"object", ScriptedTransport::Ok("{\"status\":1}"), true},
      {"array", ScriptedTransport::Ok("[1,2]"), true},
      {"bracket then brace", ScriptedTransport::Ok("[\"a\"}"), true},
      {"brace then bracket", ScriptedTransport::Ok("{]"), true},
      {"space before brace", ScriptedTransport::Ok(" {\"status\":1}"), false},
      {"newline after brace", ScriptedTransport::Ok("{\"status\":1}\n"), false},
      {"empty", ScriptedTransport::Ok(""), false},
      {"no body", HttpResult{false, 200, std::nullopt, ""}, false},
      {"html error page", ScriptedTransport::Ok("<html><body>502 Bad Gateway</body></html>"), false},
      {"json with error status", ScriptedTransport::Status(500, "{\"status\":0}"), false},
      {"json with 404", ScriptedTransport::Status(404, "{}"), false},
      {"status 0", HttpResult{false, 0, std::string("{}"), ""}, false},
      {"network error", HttpResult{true, 200, std::string("{}"), "reset"}, false},
      {"redirect status with json", ScriptedTransport::Status(304, "{}"), true},
  };
  for (auto& c : cases) EXPECT_EQ(TNetwork::IsValidBody(c.result), c.valid) << c.name;
}

// ---------------------------------------------------------------- runner

class TNetworkRunner : public ::testing::Test {
 protected:
  // The transport is installed before the harness exists and is shared with the runner, so a test
  // can read what was sent and inject answers through its own pointer.
  void SetUp() override {
    engine::Log::EnableStderr(false);
    transport = std::make_shared<ScriptedTransport>();
    TNetwork::InstallTransport(transport);
    h = std::make_unique<engine::test::Harness>();
  }
  void TearDown() override {
    // The harness goes first, while the scripted transport is still installed. The sink and the
    // log switches are global state, so they are put back here to keep one test's choices from
    // leaking into the next.
    h.reset();
    TNetwork::InstallTransport(nullptr);
    engine::Log::SetSink(nullptr);
    engine::Log::EnableDebug(false);
    engine::Log::EnableStderr(true);
  }
  // A handler that keeps every response it gets.
  ResponseHandler Keep() {
    // The handler captures the fixture, so it must not run after the fixture is gone; TearDown
    // destroys the harness before that happens.
    return [this](const Response& r) { responses.push_back(r); };
  }

  std::shared_ptr<ScriptedTransport> transport;
  std::unique_ptr<engine::test::Harness> h;
  std::vector<Response> responses;
};

TEST_F(TNetworkRunner, TimeoutIsAtLeastEightSeconds) {
  // The seconds are the last argument: 5 is raised to the minimum of 8, while 12 on the next call
  // is already above it and stays.
  TNetwork::Get("https://example.test/a", {}, std::nullopt, Keep(), nullptr, 0, 1.0f, 5);
  TNetwork::Post("https://example.test/b", {}, std::nullopt, Keep(), nullptr, 0, 1.0f, 12);
  TNetwork::Get("https://example.test/c", {}, std::nullopt, Keep());   // default 8
  TNetwork::Post("https://example.test/d", {}, std::nullopt, Keep());  // default 12
  // No frame has been stepped yet, so this also shows that the first attempt is sent inside the
  // call itself.
  ASSERT_EQ(transport->sent.size(), 4u);
  EXPECT_EQ(transport->sent[0].transfer.timeoutSeconds, 8);
  EXPECT_EQ(transport->sent[1].transfer.timeoutSeconds, 12);
  EXPECT_EQ(transport->sent[2].transfer.timeoutSeconds, 8);
  EXPECT_EQ(transport->sent[3].transfer.timeoutSeconds, 12);
}

TEST_F(TNetworkRunner, ProxyWithTwoRetriesSendsThreeTimesOneSecondApartAndAnswersOnce) {
  // Every attempt gets the same HTML body with status 502, which fails the body rule, so the
  // request uses up its whole retry allowance.
  transport->autoAnswer = [](size_t) { return ScriptedTransport::Status(502, "<html>Bad Gateway</html>"); };
  ProxyCall api = TNetwork::Proxy("https://example.test/", "api/login", "post", 2);
  api({{"a", "1"}}, std::nullopt, Keep(), nullptr);
  // Two waits of about one second fit well inside five, and the time left over would reveal an
  // unwanted fourth send.
  h->StepSeconds(5);

  ASSERT_EQ(transport->sent.size(), 3u);
  for (auto& s : transport->sent) {
    EXPECT_EQ(s.transfer.url, "https://example.test/api/login");
    EXPECT_EQ(s.transfer.method, "POST");
    EXPECT_EQ(s.transfer.body, "a=1");
    EXPECT_EQ(s.transfer.timeoutSeconds, 15);
  }
  // Each failure is seen one frame after its send; the retry waits 1 s of real time after that.
  const double frame = 1.0 / 60.0;
  // With 60 frames a second the upper bound is 1 + 3/60 = 1.05 s, which leaves room for the frame
  // that notices the failure and for rounding the wait up to a frame. The small tolerance below 1
  // s absorbs floating-point error.
  for (int i = 1; i < 3; ++i) {
    double gap = transport->sent[i].startedAt - transport->sent[i - 1].startedAt;
    EXPECT_GE(gap, 1.0 - 1e-6) << "attempt " << i;
    EXPECT_LE(gap, 1.0 + 3 * frame) << "attempt " << i;
  }
  // The handler hears about the last attempt and not about the two failures before it, so callers
  // see one response however many sends it took.
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_FALSE(responses[0].Successful);
  EXPECT_EQ(responses[0].ResponseBody.value_or(""), "<html>Bad Gateway</html>");
  ASSERT_TRUE(responses[0].Request);
  // Canceled is also set when a request has run out of retries, so a true value does not by itself
  // mean that somebody cancelled it. RetryTimes counts down what is left: 2, then 1, then 0.
  EXPECT_TRUE(responses[0].Request->Canceled);
  EXPECT_EQ(responses[0].Request->RetryTimes, 0);
  EXPECT_EQ(TNetwork::PendingCount(), 0u);
}

TEST_F(TNetworkRunner, RetryThatSucceedsAnswersOnceWithTheGoodBody) {
  // The argument is the index of the send, so attempt 0 hits a network failure and attempt 1 gets
  // a valid body.
  transport->autoAnswer = [](size_t i) {
    return i == 0 ? ScriptedTransport::NetworkDown() : ScriptedTransport::Ok("{\"status\":1}");
  };
  TNetwork::Post("https://example.test/x", {}, std::nullopt, Keep(), nullptr, 3, 0.5f);
  h->StepSeconds(3);
  EXPECT_EQ(transport->sent.size(), 2u);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].Successful);
  EXPECT_EQ(*responses[0].ResponseBody, "{\"status\":1}");
  // Three retries were allowed and one was used, so two remain. The success ends the request with
  // the rest unspent.
  EXPECT_EQ(responses[0].Request->RetryTimes, 2);
}

TEST_F(TNetworkRunner, CancelAllWhileWaitingForTheAnswerDropsIt) {
  TNetwork::Post("https://example.test/x", {}, std::nullopt, Keep(), nullptr, 2);
  // No automatic answer is set, so the request stays in flight across these frames and is
  // cancelled in that state.
  h->Step(3);
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(TNetwork::PendingCount(), 1u);
  TNetwork::CancelAllRequest();
  EXPECT_EQ(TNetwork::PendingCount(), 0u);
  // The transport still delivers a valid answer after the cancel. The runner has to discard it,
  // neither calling the handler nor treating the request as failed and sending again.
  transport->Answer(0, ScriptedTransport::Ok("{}"));
  h->StepSeconds(3);
  EXPECT_TRUE(responses.empty());
  EXPECT_EQ(transport->sent.size(), 1u);  // no retry either
}

TEST_F(TNetworkRunner, CancelAllDuringTheRetryWaitSendsNoMore) {
  transport->autoAnswer = [](size_t) { return ScriptedTransport::NetworkDown(); };
  TNetwork::Post("https://example.test/x", {}, std::nullopt, Keep(), nullptr, 2);
  // Five frames are about 0.08 s, enough to see the failure but not to reach the second send.
  // Cancelling must therefore end a wait, not a transfer.
  h->Step(5);  // first attempt failed, now waiting the retry interval
  ASSERT_EQ(transport->sent.size(), 1u);
  TNetwork::CancelAllRequest();
  h->StepSeconds(4);
  EXPECT_EQ(transport->sent.size(), 1u);
  EXPECT_TRUE(responses.empty());
}

TEST_F(TNetworkRunner, CancelRequestMatchesTagByIdentityAndNoTagMatchesUntagged) {
  // Both tags hold the value 0 on purpose: a comparison of contents would cancel both requests,
  // and comparing addresses removes /a alone.
  int tagA = 0, tagB = 0;
  std::vector<std::string> answered;
  auto keepUrl = [&](const Response& r) { answered.push_back(r.Request->Url); };
  TNetwork::Get("https://example.test/a", {}, std::nullopt, keepUrl, &tagA);
  TNetwork::Get("https://example.test/b", {}, std::nullopt, keepUrl, &tagB);
  TNetwork::Get("https://example.test/none", {}, std::nullopt, keepUrl);
  TNetwork::CancelRequest(&tagA);
  // A null tag selects the untagged request and is not a wildcard, so /b, which carries a tag, is
  // still pending afterwards.
  TNetwork::CancelRequest(nullptr);
  EXPECT_EQ(TNetwork::PendingCount(), 1u);
  // The cancelled requests are answered as well, so the single URL collected below shows that
  // their handlers are no longer reached.
  for (size_t i = 0; i < transport->sent.size(); ++i) transport->Answer(i, ScriptedTransport::Ok("{}"));
  h->Step(2);
  EXPECT_EQ(answered, std::vector<std::string>{"https://example.test/b"});
}

TEST_F(TNetworkRunner, GetBuildsAnEscapedQueryOrUsesTheBareUrl) {
  TNetwork::Get("https://example.test/q", {}, std::nullopt, Keep());
  // Keys and values are escaped separately before being joined, so the & in "x&y" becomes %26 and
  // cannot be mistaken for the separator between fields. Without fields, as in the call above, no
  // question mark is added.
  TNetwork::Get("https://example.test/q", {{"a b", "x&y"}, {"n", "1+1=2"}}, std::nullopt, Keep());
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[0].transfer.url, "https://example.test/q");
  EXPECT_EQ(transport->sent[1].transfer.url, "https://example.test/q?a%20b=x%26y&n=1%2b1%3d2");
  EXPECT_EQ(transport->sent[1].transfer.method, "GET");
}

TEST_F(TNetworkRunner, PostSendsFieldsInOrderAsAFormWithHeaders) {
  TNetwork::Post("https://example.test/p", {{"z", "last?"}, {"a", "first"}}, Headers{{"X-Trace", "7"}}, Keep());
  ASSERT_EQ(transport->sent.size(), 1u);
  const HttpTransfer& t = transport->sent[0].transfer;
  // The fields keep the order in which they were given, z before a, and are not sorted by key. The
  // question mark is escaped just as in a query.
  EXPECT_EQ(t.body, "z=last%3f&a=first");
  // Looks for an exact pair at any position, so the test does not depend on the order in which the
  // runner's own header and the caller's headers are stored.
  auto has = [&](const std::string& k, const std::string& v) {
    for (auto& [hk, hv] : t.headers)
      if (hk == k && hv == v) return true;
    return false;
  };
  EXPECT_TRUE(has("Content-Type", "application/x-www-form-urlencoded"));
  EXPECT_TRUE(has("X-Trace", "7"));
}

TEST_F(TNetworkRunner, RequestByMethodNameConcatenatesAndRefusesUnknownMethods) {
  std::vector<std::string> lines;
  engine::Log::EnableDebug(true);
  // The sink ignores the level and stores every line it receives, so the check for the refusal
  // holds at whichever level the message is written.
  engine::Log::SetSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
  TNetwork::Request("https://example.test/", "api/x", "get", {{"k", "v"}}, std::nullopt, Keep());
  TNetwork::Request("https://example.test/", "api/y", "post", {{"k", "v"}}, std::nullopt, Keep());
  // An unsupported method is refused before anything reaches the transport, hence two sends for
  // three calls. In the two accepted ones the base and the path are joined as they stand, and the
  // fields go into the URL for get but not for post.
  TNetwork::Request("https://example.test/", "api/z", "put", {{"k", "v"}}, std::nullopt, Keep());
  ASSERT_EQ(transport->sent.size(), 2u);
  EXPECT_EQ(transport->sent[0].transfer.url, "https://example.test/api/x?k=v");
  EXPECT_EQ(transport->sent[1].transfer.url, "https://example.test/api/y");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Method not support."), lines.end());
}

TEST_F(TNetworkRunner, FinalFailureLogsOneLineWithUrlStatusErrorAndBody) {
  std::vector<std::string> warnings;
  engine::Log::SetSink([&](engine::LogLevel l, const std::string& s) {
    if (l == engine::LogLevel::Warn) warnings.push_back(s);
  });
  // The line break in the body is there for the log check: it has to come out as a space so that
  // the failure stays on one line. The transport gives no error text, which leaves the third pair
  // of brackets empty.
  transport->autoAnswer = [](size_t) { return ScriptedTransport::Status(503, "busy\nnow"); };
  TNetwork::Get("https://example.test/f", {}, std::nullopt, Keep());
  h->Step(2);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "[Request Failed]:[https://example.test/f],[503],[],[busy now]");
}

TEST_F(TNetworkRunner, RunAsyncRunsTheWorkerOffThreadAndCompletesOnTheMainThreadLater) {
  const auto mainId = std::this_thread::get_id();
  // Holds the worker in its loop until the test lets go, which makes "not finished yet" certain
  // during the first five frames instead of a matter of timing.
  std::atomic<bool> release{false};
  std::thread::id workerId;
  std::thread::id completedOn;
  int completed = 0;
  TNetwork::RunAsync(
      [&] {
        workerId = std::this_thread::get_id();
        while (!release) std::this_thread::yield();
      },
      [&] {
        completedOn = std::this_thread::get_id();
        ++completed;
      });
  h->Step(5);
  EXPECT_EQ(completed, 0) << "completed ran before its worker finished";
  release = true;
  // The worker runs in real time while the harness advances game time, so each frame is paired
  // with a real sleep of a millisecond. The limit of 2000 turns a lost completion into a failed
  // check instead of an endless loop.
  for (int i = 0; i < 2000 && completed == 0; ++i) {
    h->Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(completedOn, mainId);
  EXPECT_NE(workerId, mainId);
}

TEST_F(TNetworkRunner, RunAsyncWithoutWorkerCompletesAtTheNextFrame) {
  int completed = 0;
  TNetwork::RunAsync(nullptr, [&] { ++completed; });
  // Even with no work to wait for, the completion is not called from inside RunAsync; callers can
  // rely on it arriving in a later frame.
  EXPECT_EQ(completed, 0);
  h->Step();
  EXPECT_EQ(completed, 1);
  h->Step(3);
  EXPECT_EQ(completed, 1);
}

TEST(TNetworkWithoutEngine, CallsLogAnErrorAndSendNothing) {
  // No harness is created in this test, so there is no engine to drive a request. Both calls must
  // return after logging one error each, without sending and without calling back.
  auto transport = std::make_shared<ScriptedTransport>();
  TNetwork::InstallTransport(transport);
  std::vector<std::string> errors;
  engine::Log::EnableStderr(false);
  engine::Log::SetSink([&](engine::LogLevel l, const std::string& s) {
    if (l == engine::LogLevel::Error) errors.push_back(s);
  });
  bool called = false;
  TNetwork::Get("https://example.test/a", {}, std::nullopt, [&](const Response&) { called = true; });
  TNetwork::RunAsync(nullptr, [&] { called = true; });
  // The sink captures a local vector by reference, so it is removed before the checks, together
  // with the other global settings, while that vector is still alive.
  engine::Log::SetSink(nullptr);
  engine::Log::EnableStderr(true);
  TNetwork::InstallTransport(nullptr);
  EXPECT_EQ(transport->sent.size(), 0u);
  EXPECT_FALSE(called);
  EXPECT_EQ(errors.size(), 2u);
}

}  // namespace

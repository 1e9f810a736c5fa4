// The runner over libcurl against a real loopback peer: what arrives on the wire, retries against a
// failing server, refused connections, the 8 s time-out floor and a frame that never blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "backend/LocalPeer.h"
#include "backend/TNetwork.h"
#include "engine/core/Log.h"

using backendtest::LocalPeer;
using backendtest::StepUntil;

namespace {

// Sends TNetwork requests through libcurl to a LocalPeer and steps the harness until the handler
// from Keep has stored a Response. Each test adds its routes first, starts the peer, issues the
// request and then steps frames, since answers are delivered while frames run. Route handlers run
// on the server's threads, so what they record is locked or atomic.
class TNetworkCurl : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel l, const std::string& line) {
      if (l != engine::LogLevel::Debug) log += line + "\n";
    });
    // Removes any transport an earlier test installed, such as a scripted one, so that requests
    // really go over the wire.
    TNetwork::InstallTransport(nullptr);
    h = std::make_unique<engine::test::Harness>();
  }
  void TearDown() override {
    h.reset();  // closes the transport's connections before the peer stops
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }
  ResponseHandler Keep() {
    // Stores a copy, so the response can be examined after the handler has returned; the number of
    // copies shows how often it ran.
    return [this](const Response& r) { responses.push_back(r); };
  }
  LocalPeer peer;  // declared before the harness: destroyed after it
  std::unique_ptr<engine::test::Harness> h;
  std::vector<Response> responses;
  std::string log;  // warnings and errors, for failure messages
};

TEST_F(TNetworkCurl, PostedFieldsArriveExactlyAsGiven) {
  std::mutex mu;
  std::vector<std::pair<std::string, std::string>> got;
  std::string contentType;
  peer.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mu);
    for (auto& [k, v] : req.params) got.emplace_back(k, v);
    contentType = req.get_header_value("Content-Type");
    res.set_content("{\"ok\":1}", "application/json");
  });
  ASSERT_TRUE(peer.Start());
  // Each value is one that poor encoding would damage: a separator, a plus that could turn into a
  // space, a real space, bytes outside ASCII, and an empty value that must still arrive as a
  // field.
  const FormParams fields = {{"amp", "a&b"}, {"eq", "x=y"}, {"plus", "1+1"}, {"space", "hello world"},
                             {"utf8", "caf\xc3\xa9"}, {"empty", ""}};
  TNetwork::Post(peer.Url("form"), fields, std::nullopt, Keep());
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }));
  EXPECT_TRUE(responses[0].Successful);
  EXPECT_EQ(*responses[0].ResponseBody, "{\"ok\":1}");
  std::lock_guard<std::mutex> lock(mu);
  // An exact match: unlike HttpHelper::Post, this path sends no charset.
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  auto sorted = fields;
  std::sort(sorted.begin(), sorted.end());
  // Both lists are sorted, so the test pins names and values but not the order of arrival.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, sorted);
}

TEST_F(TNetworkCurl, QueryParametersArriveDecoded) {
  std::mutex mu;
  std::string q;
  peer.server.Get("/q", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mu);
    q = req.get_param_value("q");
    res.set_content("[]", "application/json");
  });
  ASSERT_TRUE(peer.Start());
  // Unescaped, the "&" would end q at "a b" and start a second parameter named c.
  TNetwork::Get(peer.Url("q"), {{"q", "a b&c=d"}}, std::nullopt, Keep());
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }));
  EXPECT_TRUE(responses[0].Successful);
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_EQ(q, "a b&c=d");
}

TEST_F(TNetworkCurl, FailingPeerIsTriedThreeTimesAndTheHandlerRunsOnce) {
  std::atomic<int> hits{0};
  peer.server.Post("/api/login", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.status = 500;
    res.set_content("<html><body>Internal Server Error</body></html>", "text/html");
  });
  ASSERT_TRUE(peer.Start());
  // Url() ends in a slash and the path has none in front, which together give /api/login. The
  // final 2 counts retries after the first try, hence three hits.
  ProxyCall api = TNetwork::Proxy(peer.Url(), "api/login", "post", 2);
  api({{"k", "v"}}, std::nullopt, Keep(), nullptr);
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }));
  // Without these extra seconds a fourth try or a second handler call would go unnoticed, because
  // StepUntil stops at the first response.
  h->StepSeconds(3);  // nothing more may happen
  EXPECT_EQ(hits.load(), 3);
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_FALSE(responses[0].Successful);
  // An unsuccessful response still carries the body of the failed answer, unlike a refused
  // connection, which has none.
  EXPECT_EQ(responses[0].ResponseBody.value_or(""), "<html><body>Internal Server Error</body></html>") << log;
}

TEST_F(TNetworkCurl, RefusedConnectionAnswersUnsuccessfulWithoutBody) {
  int port = 0;
  {
    LocalPeer gone;  // a port that was free a moment ago and has nobody listening now
    ASSERT_TRUE(gone.Start());
    port = gone.Port();
  }
  TNetwork::Get("http://127.0.0.1:" + std::to_string(port) + "/x", {}, std::nullopt, Keep());
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }));
  EXPECT_FALSE(responses[0].Successful);
  // The body is absent and not an empty string, so callers can tell that no answer came at all.
  EXPECT_FALSE(responses[0].ResponseBody.has_value());
}

TEST_F(TNetworkCurl, AnswerAfterFiveSecondsStillArrivesForARequestedTimeoutOfFive) {
  peer.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // Longer than the 5 s asked for below but shorter than the 8 s floor, so the answer arrives
    // only if the floor is applied.
    std::this_thread::sleep_for(std::chrono::milliseconds(5600));
    res.set_content("{\"late\":true}", "application/json");
  });
  ASSERT_TRUE(peer.Start());
  TNetwork::Get(peer.Url("slow"), {}, std::nullopt, Keep(), nullptr, 0, 1.0f, 5);
  // The default limit of 10 s leaves little room above the 8 s floor, so this wait gets 15.
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }, 15));
  EXPECT_TRUE(responses[0].Successful) << "the request gave up before the 8 s floor";
}

TEST_F(TNetworkCurl, FramesKeepRunningWhileAnAnswerIsOutstanding) {
  peer.server.Get("/wait", [&](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    res.set_content("{}", "application/json");
  });
  ASSERT_TRUE(peer.Start());
  TNetwork::Get(peer.Url("wait"), {}, std::nullopt, Keep());
  int frames = 0;
  double slowest = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Written out instead of using StepUntil, because each Step has to be timed without the sleep
  // that follows it.
  while (responses.empty() && std::chrono::steady_clock::now() < deadline) {
    auto t0 = std::chrono::steady_clock::now();
    h->Step();
    slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].Successful);
  // 800 ms in sleeps of 5 ms allow at most about 160 frames, so 50 leaves room for a slow machine.
  EXPECT_GT(frames, 50);     // ~800 ms of 5 ms sleeps: the frame loop went on meanwhile
  // A frame that blocked on the answer would take close to 0.8 s, well above this limit.
  EXPECT_LT(slowest, 0.1);   // and no single frame waited for the network
}

struct BigAnswer {
  const char* what;
  size_t bytes;
  bool chunked;  // no announced length: the cap must hold while reading
  bool arrives;
};

TEST_F(TNetworkCurl, AnswersAreCappedAtOneMiB) {
  // The first two rows fix the limit to the byte: exactly 1048576 is accepted and 1048577 is
  // refused. The last two send the same 8 MiB with and without an announced length.
  const BigAnswer cases[] = {
      {"exactly 1 MiB", HttpTransfer::kMaxAnswerBytes, false, true},
      {"one byte more", HttpTransfer::kMaxAnswerBytes + 1, false, false},
      {"8 MiB with a length", 8u << 20, false, false},
      {"8 MiB chunked", 8u << 20, true, false},
  };
  // The route captures body and chunked by reference and reads them on each request, so one route
  // serves all the rows.
  std::string body;
  bool chunked = false;
  peer.server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
    if (!chunked) {
      res.set_content(body, "application/json");
      return;
    }
    // The server calls this repeatedly with the number of bytes sent so far. Pieces of up to 64
    // KiB make 128 writes for 8 MiB, and a failed write returns false, which ends the sending once
    // the client has hung up.
    res.set_chunked_content_provider("application/json", [&](size_t offset, httplib::DataSink& sink) {
      if (offset >= body.size()) {
        sink.done();
        return true;
      }
      return sink.write(body.data() + offset, std::min<size_t>(64 * 1024, body.size() - offset));
    });
  });
  ASSERT_TRUE(peer.Start());
  for (auto& c : cases) {
    // The brackets count towards the size, hence the minus 2: the first row is 1048574 digits plus
    // two. Without it that row would exceed the cap.
    body = "[" + std::string(c.bytes - 2, '7') + "]";
    chunked = c.chunked;
    responses.clear();
    // Cleared for each row, since the checks below count the lines of this request alone.
    log.clear();
    TNetwork::Get(peer.Url("big"), {}, std::nullopt, Keep());
    ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }, 30)) << c.what;
    EXPECT_EQ(responses[0].Successful, c.arrives) << c.what;
    if (c.arrives) {
      EXPECT_EQ(responses[0].ResponseBody.value_or("").size(), c.bytes) << c.what;
    } else {
      EXPECT_FALSE(responses[0].ResponseBody.has_value()) << c.what;
      EXPECT_NE(log.find("answer larger than 1048576 bytes"), std::string::npos) << c.what << ": " << log;
      // The sink ends each logged line with a newline, so this counts log calls, provided the
      // message itself contains no line break.
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << ": one line";
      // A short bound that fails if the refused body, a long run of digits, is written to the log.
      EXPECT_LT(log.size(), 600u) << c.what;
    }
  }
}

TEST_F(TNetworkCurl, RedirectsAreNotFollowed) {
  std::atomic<int> targetHits{0};
  peer.server.Get("/target", [&](const httplib::Request&, httplib::Response& res) {
    ++targetHits;
    res.set_content("{}", "application/json");
  });
  peer.server.Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    // The address is built when the request arrives, because the port is not known until Start has
    // bound it.
    res.set_header("Location", peer.Url("target"));
    res.set_content("{\"moved\":1}", "application/json");
  });
  ASSERT_TRUE(peer.Start());
  TNetwork::Get(peer.Url("moved"), {}, std::nullopt, Keep());
  ASSERT_TRUE(StepUntil(*h, [&] { return !responses.empty(); }));
  // A 3xx is the final answer: its body is passed on, and the Location is never asked for.
  EXPECT_TRUE(responses[0].Successful);
  EXPECT_EQ(responses[0].ResponseBody.value_or(""), "{\"moved\":1}");
  // A followed redirect would have reached the target before the final response came back, so the
  // count is already settled here.
  EXPECT_EQ(targetHits.load(), 0);
}

}  // namespace

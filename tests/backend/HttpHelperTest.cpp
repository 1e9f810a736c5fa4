// HttpHelper against a loopback peer: the "?" of a bare GET, escaped pairs, status handling, and the
// pool variants answering on a worker thread.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "backend/HttpHelper.h"
#include "backend/LocalPeer.h"
#include "engine/core/Log.h"

using backendtest::LocalPeer;

namespace {

// Each test calls HttpHelper against a LocalPeer whose routes are set up here, before Start. The
// handlers run on the server's threads and record the request in target, params and contentType,
// so both they and the tests take mu to touch these. The fixed routes supply the awkward answers:
// no content, a 404 with a body, and a body above the size limit.
class HttpHelperPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.server.Get("/h", [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu);
      target = req.target;
      params.assign(req.params.begin(), req.params.end());
      res.set_content("{\"get\":1}", "application/json");
    });
    peer.server.Post("/h", [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu);
      params.assign(req.params.begin(), req.params.end());
      contentType = req.get_header_value("Content-Type");
      res.set_content("posted", "text/plain");
    });
    peer.server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    peer.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    peer.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{" + std::string(2u << 20, ' ') + "}", "application/json");
    });
    ASSERT_TRUE(peer.Start());
  }
  LocalPeer peer;
  std::mutex mu;
  std::string target, contentType;
  std::vector<std::pair<std::string, std::string>> params;
};

TEST_F(HttpHelperPeer, GetWithNoPairsStillWritesTheQuestionMark) {
  std::string error;
  EXPECT_EQ(HttpHelper::Get(peer.Url("h"), {}, &error), "{\"get\":1}");
  EXPECT_EQ(error, "");
  std::lock_guard<std::mutex> lock(mu);
  // The peer's target is the request path as sent, before the query is parsed, so a lone "?" is
  // still visible in it.
  EXPECT_EQ(target, "/h?");
}

TEST_F(HttpHelperPeer, SeparatorsInsideValuesDoNotAddFields) {
  HttpHelper::Get(peer.Url("h"), {{"k", "a&b=c"}});
  {
    // The lock ends with this block because the POST handler takes mu on a server thread. Holding
    // it across the Post call below would leave both sides waiting for each other.
    std::lock_guard<std::mutex> lock(mu);
    EXPECT_EQ(params, (std::vector<std::pair<std::string, std::string>>{{"k", "a&b=c"}}));
  }
  EXPECT_EQ(HttpHelper::Post(peer.Url("h"), {{"x y", "1+1=2"}, {"n", "&"}}), "posted");
  std::lock_guard<std::mutex> lock(mu);
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded;charset=utf-8");
  // Sorted so that the comparison does not depend on the order in which the server library lists
  // the fields.
  std::sort(params.begin(), params.end());
  EXPECT_EQ(params, (std::vector<std::pair<std::string, std::string>>{{"n", "&"}, {"x y", "1+1=2"}}));
}

TEST_F(HttpHelperPeer, OnlyA200BodyIsReturnedAndErrorsAreReported) {
  // Starts non-empty to show that a request without an error clears the text and does not merely
  // leave it alone.
  std::string error = "untouched";
  EXPECT_EQ(HttpHelper::Get(peer.Url("empty"), {}, &error), "");
  EXPECT_EQ(error, "");  // 204 is an answer, not an error
  // The 404 has a body, but the caller gets the same empty string as for the 204; only the error
  // text tells the two apart.
  EXPECT_EQ(HttpHelper::Get(peer.Url("missing"), {}, &error), "");
  EXPECT_EQ(error, "HTTP status 404");
  int freePort = 0;
  {
    // The inner scope destroys this peer and so closes its port, which leaves an address where the
    // connection is refused.
    LocalPeer gone;
    ASSERT_TRUE(gone.Start());
    freePort = gone.Port();
  }
  error.clear();
  EXPECT_EQ(HttpHelper::Post("http://127.0.0.1:" + std::to_string(freePort) + "/h", {{"a", "1"}}, &error), "");
  EXPECT_FALSE(error.empty());
}

TEST_F(HttpHelperPeer, AsyncVariantsAnswerOnAWorkerThread) {
  engine::Log::EnableStderr(false);
  std::mutex m;
  std::condition_variable cv;
  std::string body;
  std::thread::id okThread, errThread;
  int done = 0;
  std::vector<std::string> errors;
  // Declared after the mutex and the error list, so it is destroyed before them and removes the
  // sink that refers to both. Being a destructor, it also runs when a fatal assertion leaves the
  // test early.
  struct SinkGuard {
    ~SinkGuard() {
      engine::Log::SetSink(nullptr);
      engine::Log::EnableStderr(true);
    }
  } guard;
  engine::Log::SetSink([&](engine::LogLevel l, const std::string& s) {
    std::lock_guard<std::mutex> lock(m);
    if (l == engine::LogLevel::Error) errors.push_back(s);
  });
  HttpHelper::PostAsync(peer.Url("h"), {{"a", "1"}}, [&](const std::string& b) {
    std::lock_guard<std::mutex> lock(m);
    body = b;
    okThread = std::this_thread::get_id();
    ++done;
    cv.notify_all();
  });
  HttpHelper::GetAsync(
      peer.Url("missing"), {}, [&](const std::string&) { ADD_FAILURE() << "handler ran for a 404"; },
      [&] {
        std::lock_guard<std::mutex> lock(m);
        errThread = std::this_thread::get_id();
        ++done;
        cv.notify_all();
      });
  {
    std::unique_lock<std::mutex> lock(m);
    // The predicate covers callbacks that finished before the wait began, as well as spurious
    // wake-ups.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return done == 2; }));
    EXPECT_EQ(body, "posted");
    EXPECT_NE(okThread, std::this_thread::get_id());
    EXPECT_NE(errThread, std::this_thread::get_id());
    // Read as soon as both callbacks have run, so the error line has to be logged before the
    // failure callback is called.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("404"), std::string::npos);
  }
}

TEST_F(HttpHelperPeer, AnswersAboveOneMiBAreRefusedLikeTheTransports) {
  std::string error;
  // The route sends 2 MiB of spaces and two braces, 2097154 bytes against a limit of 1048576. The
  // caller gets nothing, not a shortened body.
  EXPECT_EQ(HttpHelper::Get(peer.Url("big"), {}, &error), "");
  EXPECT_EQ(error, "answer larger than 1048576 bytes");
}

}  // namespace

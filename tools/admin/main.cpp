// vostrel-admin: the studio's reference backend for development and tests.
//
//   vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...
//
// Sections: options, answers, server. Binds 127.0.0.1 only. Accepts the game's eight form-post endpoints,
// recomputes each request's signature, records every request in FILE (RequestStore.h) and answers JSON:
// {"status":1,"data":{...}}, or {"status":0,"msg":"bad signature"} with HTTP 401. `--port 0` picks a free
// port; the first stdout line is always "listening on 127.0.0.1:PORT".
//
// Hardening, in the order a request meets it: the path and the announced size are checked before any of
// the body is read (404, 413); the body is read up to --max-body bytes (413 past it); the form must have
// names of letters, digits and underscore, each once, and values without NUL and in UTF-8 (400); the
// signature (401); the timestamp within --window seconds of now (401); a nonce the same user already used
// gets the first answer again without a new row (the game's retries resend the identical form), or 409
// when the form differs. Refused requests leave a bounded row only. Idle connections are closed after a
// few seconds, and the worker pool is large enough that idle peers cannot hold up a real request.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "admin/AdminSigning.h"
#include "admin/RequestStore.h"

namespace {

// ---------------------------------------------------------------- options

struct Options {
  int port = -1;
  std::string db;
  std::string appKey;
  std::string secret;
  double worth = 0.01;
  std::map<std::string, std::string> answers;  // path -> canned body
  size_t maxBody = 64 * 1024;                    // every content type
  int64_t windowSeconds = 24 * 60 * 60;          // accepted distance of `timestamp` from now
};

constexpr size_t kWorkers = 128;              // far more than the idle connections a peer can hold open
constexpr time_t kReadTimeoutSeconds = 3;     // a request must arrive this soon after the connection
constexpr time_t kKeepAliveSeconds = 3;       // an idle kept-alive connection is closed after this
constexpr uint64_t kDrainMax = 128ull << 20;  // a refused body is read and dropped up to this, so the
                                              // client sees the answer; past it the connection is cut

void Usage() {
  std::fprintf(stderr,
               "usage: vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...\n"
               "  --port 0        pick a free port (printed on the first stdout line)\n"
               "  --secret S      the shared secret; or set VOSTREL_ADMIN_SECRET and leave it out\n"
               "  --worth X       data.worth answered by api/ad_worth (default 0.01)\n"
               "  --answer P=J    answer path P (e.g. api/ad_worth) with body J instead (rehearse odd answers)\n"
               "  --max-body N    largest request body in bytes (default 65536)\n"
               "  --window S      accepted distance of timestamp from now in seconds (default 86400)\n");
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--port" && next(v)) {
      o.port = std::atoi(v.c_str());
    } else if (a == "--db" && next(v)) {
      o.db = v;
    } else if (a == "--app-key" && next(v)) {
      o.appKey = v;
    } else if (a == "--secret" && next(v)) {
      o.secret = v;
    } else if (a == "--worth" && next(v)) {
      o.worth = std::atof(v.c_str());
    } else if (a == "--max-body" && next(v)) {
      o.maxBody = static_cast<size_t>(std::strtoull(v.c_str(), nullptr, 10));
    } else if (a == "--window" && next(v)) {
      o.windowSeconds = std::atoll(v.c_str());
    } else if (a == "--answer" && next(v)) {
      auto eq = v.find('=');
      if (eq == std::string::npos) return false;
      o.answers[v.substr(0, eq)] = v.substr(eq + 1);
    } else {
      return false;
    }
  }
  if (o.secret.empty())
    if (const char* s = std::getenv("VOSTREL_ADMIN_SECRET")) o.secret = s;
  return o.port >= 0 && o.port <= 65535 && !o.db.empty() && !o.appKey.empty() && !o.secret.empty();
}

// ---------------------------------------------------------------- answers

const std::set<std::string> kEndpoints = {"api/login",       "api/device",   "api/init_conf",   "api/save_setting",
                                          "api/get_setting", "api/ad_worth", "api/ab_test_tag", "api/ad_click"};

std::string FieldOf(const admin::Fields& f, const std::string& name) {
  for (auto& [k, v] : f)
    if (k == name) return v;
  return "";
}

nlohmann::ordered_json DataFor(const std::string& path, const admin::Fields& f, admin::RequestStore& store, double worth) {
  nlohmann::ordered_json data = nlohmann::ordered_json::object();
  if (path == "api/ad_worth") {
    data["worth"] = worth;
  } else if (path == "api/save_setting") {
    store.SaveSetting(FieldOf(f, "user_id"), FieldOf(f, "content"));
  } else if (path == "api/get_setting") {
    std::string user = FieldOf(f, FieldOf(f, "identify_field").empty() ? "user_id" : FieldOf(f, "identify_field"));
    data["user_id"] = user;
    data["content"] = store.GetSetting(user).value_or("");
  } else if (path == "api/init_conf") {
    data["config"] = nlohmann::ordered_json::object();
  }
  return data;
}

int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::optional<uint64_t> DeclaredLength(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return std::nullopt;
  const std::string v = req.get_header_value("Content-Length");
  if (v.empty() || v.size() > 19 || v.find_first_not_of("0123456789") != std::string::npos)
    return std::numeric_limits<uint64_t>::max();  // unreadable: treated as too large
  return std::stoull(v);
}

// A decimal Unix time, or nullopt.
std::optional<int64_t> ParseTimestamp(const std::string& s) {
  if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(s);
}

void Answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, "application/json");
}

std::string Refusal(const std::string& msg) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["status"] = 0;
  j["msg"] = msg;
  return j.dump();
}

}  // namespace

// ---------------------------------------------------------------- server

int main(int argc, char** argv) {
  umask(077);  // the database and anything else this program creates: owner only
  Options opt;
  if (!ParseOptions(argc, argv, opt)) {
    Usage();
    return 2;
  }
  admin::RequestStore store;
  std::string error;
  if (!store.Open(opt.db, &error)) {
    std::fprintf(stderr, "vostrel-admin: cannot open %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }

  // SIGTERM and SIGINT stop the server cleanly; the server's threads inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  httplib::Server svr;
  svr.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  svr.set_read_timeout(kReadTimeoutSeconds, 0);
  svr.set_write_timeout(kReadTimeoutSeconds, 0);
  svr.set_keep_alive_timeout(kKeepAliveSeconds);
  svr.set_keep_alive_max_count(100);
  // The library listens with a backlog of 5: a burst of connections (idle peers) overflows it and
  // later connects, real ones included, wait for SYN retries. The listening socket is noted here and
  // its backlog raised once bound (listen() again on Linux only changes the backlog).
  int listenFd = -1;
  svr.set_socket_options([&listenFd](socket_t sock) {
    httplib::default_socket_options(sock);
    listenFd = sock;
  });

  // A client that asks before sending (curl does for large bodies) is refused before the body travels.
  svr.set_expect_100_continue_handler([&](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path.empty() ? "" : req.path.substr(1);
    auto declared = DeclaredLength(req);
    if (req.method == "POST" && kEndpoints.count(path) && declared && *declared > opt.maxBody) {
      store.RecordRefused(path, *declared, "too large", NowMillis());
      Answer(res, 413, Refusal("request too large"));
      return 413;
    }
    return 100;
  });

  // Checks and the nonce memory of signed requests run one at a time, so that two copies of the same
  // form arriving together are still stored once.
  std::mutex signedMu;
  svr.Post(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    const int64_t nowMs = NowMillis();
    const std::string path = req.matches[1];
    const auto declared = DeclaredLength(req);
    uint64_t received = 0;
    std::string body;
    bool tooLarge = declared && *declared > opt.maxBody;
    // Unknown paths and oversized bodies are read and dropped (bounded), never kept.
    const bool keep = kEndpoints.count(path) && !tooLarge;
    bool readOk = reader([&](const char* data, size_t n) {
      received += n;
      if (keep && !tooLarge) {
        if (body.size() + n > opt.maxBody) {
          tooLarge = true;
          std::string().swap(body);
        } else {
          body.append(data, n);
        }
      }
      return received <= kDrainMax;
    });
    const uint64_t size = declared && *declared != std::numeric_limits<uint64_t>::max() ? std::max(*declared, received) : received;
    auto refuse = [&](int status, const std::string& msg, const std::string& reason) {
      store.RecordRefused(path, size, reason, nowMs);
      Answer(res, status, Refusal(msg));
    };
    if (!kEndpoints.count(path)) return refuse(404, "unknown path", "unknown path");
    if (tooLarge) return refuse(413, "request too large", "too large");
    if (!readOk) return refuse(400, "unreadable body", "unreadable body");

    std::string why;
    auto parsed = admin::ParseFormStrict(body, &why);
    if (!parsed) return refuse(400, "malformed form: " + why, "malformed: " + why);
    const admin::Fields& fields = *parsed;
    if (!admin::SignatureOk(fields, opt.appKey, opt.secret)) return refuse(401, "bad signature", "bad signature");
    const int64_t now = nowMs / 1000;
    auto ts = ParseTimestamp(FieldOf(fields, "timestamp"));
    if (!ts || *ts < now - opt.windowSeconds || *ts > now + opt.windowSeconds)
      return refuse(401, "timestamp outside the accepted window", "timestamp outside window");

    std::lock_guard<std::mutex> lock(signedMu);
    const std::string user = FieldOf(fields, "af_id") + "\n" + FieldOf(fields, "user_id");
    const std::string nonce = FieldOf(fields, "nonce");
    const std::string signature = FieldOf(fields, "signature");
    if (auto first = store.FindNonce(user, nonce)) {
      if (first->signature != signature) return refuse(409, "nonce already used", "nonce reused");
      store.CountReplay(user, nonce);
      Answer(res, first->status, first->body);  // a retry of the identical form: the same answer, no new row
      return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& [k, v] : fields) params[k] = v;
    std::string names;
    for (auto& n : admin::SignedNames(fields)) names += (names.empty() ? "" : ",") + n;
    store.Record(path, params.dump(), names, true, nowMs, size);

    std::string answerBody;
    if (auto it = opt.answers.find(path); it != opt.answers.end()) {
      answerBody = it->second;
    } else {
      nlohmann::ordered_json answer = nlohmann::ordered_json::object();
      answer["status"] = 1;
      answer["data"] = DataFor(path, fields, store, opt.worth);
      answerBody = answer.dump();
    }
    store.RememberNonce(user, nonce, {signature, 200, answerBody}, *ts, now - 2 * opt.windowSeconds);
    Answer(res, 200, answerBody);
  });

  int port = opt.port;
  if (port == 0) {
    port = svr.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
      std::fprintf(stderr, "vostrel-admin: cannot bind 127.0.0.1\n");
      return 1;
    }
  } else if (!svr.bind_to_port("127.0.0.1", port)) {
    std::fprintf(stderr, "vostrel-admin: cannot bind 127.0.0.1:%d\n", port);
    return 1;
  }
  if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::atomic<bool> signalled{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    signalled = true;
    svr.stop();
  });
  bool served = svr.listen_after_bind();
  // The server ended on its own: wake the stopper (the signal is blocked everywhere, so it only wakes it).
  if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}

// vostrel-admin: the studio's reference backend for development and tests.
//
//   vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...
//
// Sections: options, answers, server. Binds 127.0.0.1 only. Accepts the game's eight form-post endpoints,
// recomputes each request's signature, records every request in FILE (RequestStore.h) and answers JSON:
// {"status":1,"data":{...}}, or {"status":0,"msg":"bad signature"} with HTTP 401. `--port 0` picks a free
// port; the first stdout line is always "listening on 127.0.0.1:PORT".
//
// Hardening, in the order a request meets it (HttpFront.h reads the requests): a head (request line and
// headers) past 8 KiB gets 414 or 431 before it is kept, and a whole request must arrive within
// --deadline seconds; the path and the announced size are checked before any of the body is read (404,
// 413); the body is read up to --max-body bytes (413 past it); the form must have names of letters,
// digits and underscore, each once, and values without NUL and in UTF-8 (400); the signature (401); the
// timestamp within --window seconds of now (401); a nonce is required (400); a nonce the same user
// already used gets the first answer again without a new row (the game's retries resend the identical
// form), or 409 when the form differs. "api/get_setting" answers only the signed user_id's settings.
// Refused requests leave a bounded row, and only the newest --max-refused of them are kept.
#include <pthread.h>
#include <signal.h>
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
#include "admin/HttpFront.h"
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
  int deadlineMs = 5000;                         // a whole request must arrive within this
  int64_t maxRefused = 1000;                     // refused-request rows kept (the newest)
};


void Usage() {
  std::fprintf(stderr,
               "usage: vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...\n"
               "  --port 0        pick a free port (printed on the first stdout line)\n"
               "  --secret S      the shared secret; or set VOSTREL_ADMIN_SECRET and leave it out\n"
               "  --worth X       data.worth answered by api/ad_worth (default 0.01)\n"
               "  --answer P=J    answer path P (e.g. api/ad_worth) with body J instead (rehearse odd answers)\n"
               "  --max-body N    largest request body in bytes (default 65536)\n"
               "  --window S      accepted distance of timestamp from now in seconds (default 86400)\n"
               "  --deadline S    a whole request (head and body) must arrive within S seconds (default 5)\n"
               "  --max-refused N refused-request rows kept, the newest (default 1000)\n");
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
    } else if (a == "--deadline" && next(v)) {
      o.deadlineMs = static_cast<int>(std::atof(v.c_str()) * 1000);
    } else if (a == "--max-refused" && next(v)) {
      o.maxRefused = std::atoll(v.c_str());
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
  return o.port >= 0 && o.port <= 65535 && !o.db.empty() && !o.appKey.empty() && !o.secret.empty() &&
         o.deadlineMs > 0 && o.maxRefused > 0;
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
    // Only the signed user's own settings: the lookup is always by the form's user_id.
    std::string user = FieldOf(f, "user_id");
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

// A decimal Unix time, or nullopt.
std::optional<int64_t> ParseTimestamp(const std::string& s) {
  if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(s);
}

std::string Refusal(const std::string& msg) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["status"] = 0;
  j["msg"] = msg;
  return j.dump();
}

admin::HttpAnswer Refused(int status, const std::string& msg) { return {status, Refusal(msg)}; }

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
  if (!store.Open(opt.db, &error, opt.maxRefused)) {
    std::fprintf(stderr, "vostrel-admin: cannot open %s: %s\n", opt.db.c_str(), error.c_str());
    return 1;
  }

  // SIGTERM and SIGINT stop the server cleanly; the server's threads inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  admin::HttpFrontOptions fo;
  fo.maxBody = opt.maxBody;
  fo.deadlineMs = opt.deadlineMs;
  // Refused as soon as the head is read, before any of the body: other methods, unknown paths and
  // announced bodies past the limit. A client that asked before sending (Expect) never sends it.
  fo.early = [&](const admin::HttpHead& head, uint64_t announced) -> std::optional<admin::HttpAnswer> {
    const std::string target = head.target.substr(0, head.target.find('?'));
    const std::string path = target.substr(1);
    if (head.method != "POST") return Refused(404, "unknown path");  // not recorded: only POSTs are requests
    if (!kEndpoints.count(path)) {
      store.RecordRefused(path, announced, "unknown path", NowMillis());
      return Refused(404, "unknown path");
    }
    if (announced > opt.maxBody) {
      store.RecordRefused(path, announced, "too large", NowMillis());
      return Refused(413, "request too large");
    }
    return std::nullopt;
  };
  fo.refused = [&](int status, const std::string& target, uint64_t size, const std::string& why) {
    store.RecordRefused(target.empty() ? "" : target.substr(1), size,
                        status == 413 ? "too large" : "bad request: " + why, NowMillis());
  };
  // Checks and the nonce memory of signed requests run one at a time, so that two copies of the same
  // form arriving together are still stored once.
  std::mutex signedMu;
  fo.handle = [&](const admin::HttpRequest& req) -> admin::HttpAnswer {
    const int64_t nowMs = NowMillis();
    const std::string path = req.path.substr(1);
    auto refuse = [&](int status, const std::string& msg, const std::string& reason) {
      store.RecordRefused(path, req.bodySize, reason, nowMs);
      return Refused(status, msg);
    };
    if (req.tooLarge) return refuse(413, "request too large", "too large");

    std::string why;
    auto parsed = admin::ParseFormStrict(req.body, &why);
    if (!parsed) return refuse(400, "malformed form: " + why, "malformed: " + why);
    const admin::Fields& fields = *parsed;
    if (!admin::SignatureOk(fields, opt.appKey, opt.secret)) return refuse(401, "bad signature", "bad signature");
    const int64_t now = nowMs / 1000;
    auto ts = ParseTimestamp(FieldOf(fields, "timestamp"));
    if (!ts || *ts < now - opt.windowSeconds || *ts > now + opt.windowSeconds)
      return refuse(401, "timestamp outside the accepted window", "timestamp outside window");
    const std::string nonce = FieldOf(fields, "nonce");
    // Without a nonce a captured form could be sent again for as long as its timestamp is accepted.
    if (nonce.empty()) return refuse(400, "the form has no nonce", "no nonce");
    if (path == "api/get_setting") {
      const std::string field = FieldOf(fields, "identify_field");
      if (!field.empty() && field != "user_id")
        return refuse(400, "identify_field must be user_id", "identify_field not user_id");
    }

    std::lock_guard<std::mutex> lock(signedMu);
    const std::string user = FieldOf(fields, "af_id") + "\n" + FieldOf(fields, "user_id");
    const std::string signature = FieldOf(fields, "signature");
    if (auto first = store.FindNonce(user, nonce)) {
      if (first->signature != signature) return refuse(409, "nonce already used", "nonce reused");
      store.CountReplay(user, nonce);
      return {first->status, first->body};  // a retry of the identical form: the same answer, no new row
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& [k, v] : fields) params[k] = v;
    std::string names;
    for (auto& n : admin::SignedNames(fields)) names += (names.empty() ? "" : ",") + n;
    store.Record(path, params.dump(), names, true, nowMs, req.bodySize);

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
    return {200, answerBody};
  };

  admin::HttpFront front(std::move(fo));
  const int port = front.Bind(opt.port, &error);
  if (port <= 0) {
    std::fprintf(stderr, "vostrel-admin: cannot bind 127.0.0.1:%d: %s\n", opt.port, error.c_str());
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::atomic<bool> signalled{false};
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    signalled = true;
    front.Stop();
  });
  const bool served = front.Run();
  // The server ended on its own: wake the stopper (the signal is blocked everywhere, so it only wakes it).
  if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return served ? 0 : 1;
}

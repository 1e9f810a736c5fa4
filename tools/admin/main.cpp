// vostrel-admin: the studio's reference backend for development and tests.
//
//   vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...
//
// Sections: options, answers, server. Binds 127.0.0.1 only. Accepts the game's eight form-post endpoints,
// recomputes each request's signature, records every request in FILE (RequestStore.h) and answers JSON:
// {"status":1,"data":{...}}, or {"status":0,"msg":"bad signature"} with HTTP 401. `--port 0` picks a free
// port; the first stdout line is always "listening on 127.0.0.1:PORT".
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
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
};

void Usage() {
  std::fprintf(stderr,
               "usage: vostrel-admin --port P --db FILE --app-key K --secret S [--worth X] [--answer PATH=JSON]...\n"
               "  --port 0        pick a free port (printed on the first stdout line)\n"
               "  --secret S      the shared secret; or set VOSTREL_ADMIN_SECRET and leave it out\n"
               "  --worth X       data.worth answered by api/ad_worth (default 0.01)\n"
               "  --answer P=J    answer path P (e.g. api/ad_worth) with body J instead (rehearse odd answers)\n");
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

}  // namespace

// ---------------------------------------------------------------- server

int main(int argc, char** argv) {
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
  svr.Post(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
    std::string path = req.matches[1];
    admin::Fields fields = admin::ParseForm(req.body);
    bool ok = admin::SignatureOk(fields, opt.appKey, opt.secret);
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& [k, v] : fields) params[k] = v;
    std::string names;
    for (auto& n : admin::SignedNames(fields)) names += (names.empty() ? "" : ",") + n;
    store.Record(path, params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), names, ok, NowMillis());

    if (!kEndpoints.count(path)) {
      res.status = 404;
      res.set_content(R"({"status":0,"msg":"unknown path"})", "application/json");
      return;
    }
    if (!ok) {
      res.status = 401;
      res.set_content(R"({"status":0,"msg":"bad signature"})", "application/json");
      return;
    }
    if (auto it = opt.answers.find(path); it != opt.answers.end()) {
      res.set_content(it->second, "application/json");
      return;
    }
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["status"] = 1;
    answer["data"] = DataFor(path, fields, store, opt.worth);
    res.set_content(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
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

// LocalPeer: a cpp-httplib server on a free loopback port inside the test process, for answers the
// reference backend never gives (slow, broken, HTML). Routes are added before Start; stopped on destruction.
// Also StepUntil: steps the harness until a condition holds, bounded in real time.
#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "harness/Harness.h"

namespace backendtest {

class LocalPeer {
 public:
  httplib::Server server;

  // Binds 127.0.0.1 on a free port and serves on a thread. Returns false when it cannot.
  bool Start() {
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server.listen_after_bind(); });
    for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return server.is_running();
  }
  ~LocalPeer() {
    server.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  int Port() const { return port_; }

 private:
  int port_ = 0;
  std::thread thread_;
};

// Steps 1/60 s frames until `done` holds or `realSeconds` of wall time pass; true when it held.
inline bool StepUntil(engine::test::Harness& h, const std::function<bool()>& done, double realSeconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Steps frames for `realSeconds` of wall time, so that whatever a peer might still send has arrived.
inline void StepRealSeconds(engine::test::Harness& h, double realSeconds) {
  StepUntil(h, [] { return false; }, realSeconds);
}

}  // namespace backendtest

// AdminServerProcess: the built vostrel-admin as a child process, on a free loopback port, with its own
// database file; stopped (SIGTERM, then SIGKILL) when the object goes. Also reads the request rows back.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace backendtest {

struct RecordedRequest {
  std::string path;
  nlohmann::ordered_json params;  // the form, fields in arrival order
  std::string signedNames;        // comma-separated, signing order
  bool signatureOk = false;
  int64_t receivedAtMs = 0;
};

class AdminServerProcess {
 public:
  // Starts the server; `extraArgs` are appended (e.g. {"--worth", "0.25"}). Check Running() afterwards.
  AdminServerProcess(const std::string& appKey, const std::string& secret, std::vector<std::string> extraArgs = {});
  ~AdminServerProcess();
  AdminServerProcess(const AdminServerProcess&) = delete;
  AdminServerProcess& operator=(const AdminServerProcess&) = delete;

  bool Running() const { return port_ > 0; }
  int Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // "http://127.0.0.1:PORT/"
  std::string BaseUrl() const;
  const std::string& DbPath() const { return db_; }
  // Why the start failed, for the test's message.
  const std::string& StartError() const { return error_; }

  // Every recorded request, oldest first; `path` filters when not empty.
  std::vector<RecordedRequest> Requests(const std::string& path = "") const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  std::string db_;
  std::string error_;
};

}  // namespace backendtest

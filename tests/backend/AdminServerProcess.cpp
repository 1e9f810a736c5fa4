/*
 * Runs the admin server binary as a child process for a test, learns its port from the first line
 * it prints, and stops it on destruction. The constructor does the whole start: temporary
 * directory, arguments, fork and exec, then a bounded wait on a pipe. Failures it detects leave
 * text in error_ and no positive port. Requests opens the database file that the child was told to
 * use, so recorded rows are read through SQLite and not over HTTP. The destructor ends the child
 * before it removes the directory holding that file.
 */
#include "backend/AdminServerProcess.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace backendtest {

AdminServerProcess::AdminServerProcess(const std::string& appKey, const std::string& secret,
                                       std::vector<std::string> extraArgs) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vostrel-admin-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, so it needs a writable buffer with a terminating
  // null.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    error_ = "mkdtemp failed";
    return;
  }
  dir_ = buf.data();
  db_ = dir_ + "/admin.db";
  std::string bin = std::string(VOSTREL_BIN_DIR) + "/vostrel-admin";
  std::vector<std::string> args = {bin, "--port", "0", "--db", db_, "--app-key", appKey, "--secret", secret};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());

  // Everything the child needs is built before fork: the child of a threaded process may not allocate.
  std::vector<char*> argv;
  // These pointers refer into the strings of args, which must stay unchanged until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // A test process that dies (time-out, crash) takes its server with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would come; a changed parent id
    // reveals that.
    if (getppid() != parent) _exit(127);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end open, read would never report the end of output after an early
  // child exit. A failed fork also passes here: read returns 0 and the port check sets the error.
  close(fds[1]);
  // The first line names the port; give the server at most 10 s to print it.
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Waiting in 100 ms slices lets the loop check the deadline even when the child stays silent.
    if (poll(&p, 1, 100) <= 0) continue;
    char c[256];
    ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
  if (port_ <= 0) error_ = "server did not announce a port (got '" + line + "') from " + bin;
}

AdminServerProcess::~AdminServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    bool gone = false;
    // 300 tries of 10 ms allow about 3 s for an orderly exit before SIGKILL.
    for (int i = 0; i < 300 && !gone; ++i) {
      gone = waitpid(pid_, &status, WNOHANG) == pid_;
      if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string AdminServerProcess::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<RecordedRequest> AdminServerProcess::Requests(const std::string& path) const {
  std::vector<RecordedRequest> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails, and closing a null one does
    // nothing.
    sqlite3_close(db);
    return out;
  }
  // The server may hold a lock while it writes, so a read waits up to 2 s for it.
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT path, params, signed_names, signature_ok, received_at FROM requests "
                     "WHERE ?1 = '' OR path = ?1 ORDER BY id",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    RecordedRequest r;
    r.path = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    r.params = nlohmann::ordered_json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    r.signedNames = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    r.signatureOk = sqlite3_column_int(st, 3) == 1;
    r.receivedAtMs = sqlite3_column_int64(st, 4);
    out.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace backendtest

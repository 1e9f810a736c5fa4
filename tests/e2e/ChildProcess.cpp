/*
 * Launches a program with fork and execve, then follows it by polling until it has been reaped.
 * The constructor prepares everything the child needs and records the pid last, so a positive pid_
 * is what the other methods take as started. Running() is the centre: Wait() polls it, while
 * Kill() and Terminate() ask it first whether there is still something to signal. Once exit_ is
 * set the pid is no longer signalled, since the system may give the number to another process.
 */
#include "e2e/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Folds both kinds of ending into one number, as shells do: exit(3) gives 3, while death by
// SIGKILL (9) gives 128 + 9 = 137.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& name, std::vector<std::string> argv, const ChildEnv& env,
                           const std::string& outDir, int keepFd) {
  outPath_ = outDir + "/" + name + ".out";
  errPath_ = outDir + "/" + name + ".err";
  for (auto& a : argv) command_ += (command_.empty() ? "" : " ") + a;

  // The environment, built before fork: the child of a threaded process must not allocate.
  std::vector<std::string> envStrings;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    // A name in env.set is dropped from the inherited list too, so the append below leaves one
    // entry for it instead of two.
    bool drop = env.set.count(key) > 0;
    for (auto& u : env.unset) drop = drop || key == u;
    for (auto& p : env.dropPrefixes) drop = drop || key.rfind(p, 0) == 0;
    if (!drop) envStrings.push_back(entry);
  }
  for (auto& [k, v] : env.set) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // These pointers, like those in args, point into the strings themselves, so neither envStrings
  // nor argv may change from here until the exec.
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0 || err < 0) {
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    return;
  }
  pid_t parent = getpid();
  startedAt_ = NowSeconds();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    // The death signal covers only a parent that dies after this call. The getppid check that
    // follows catches one that died between fork and here, which would otherwise leave an orphan.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);
    // dup2 leaves close-on-exec off on the copy, so descriptors 1 and 2 survive the exec while the
    // originals close themselves.
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (keepFd >= 0) {
      int flags = fcntl(keepFd, F_GETFD);
      if (flags >= 0) fcntl(keepFd, F_SETFD, flags & ~FD_CLOEXEC);
    }
    execve(args[0], args.data(), envp.data());
    const char msg[] = "exec failed\n";
    ssize_t ignored = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)ignored;
    // _exit skips the exit handlers and stdio buffers copied from the test process. A failed exec
    // therefore still counts as started and shows up as exit code 127.
    _exit(127);
  }
  close(out);
  close(err);
  if (pid < 0) return;
  setpgid(pid, pid);  // also from the parent, so the group exists before any Kill
  pid_ = pid;
}

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Running() {
  if (pid_ <= 0 || exit_) return false;
  // Look without reaping first: while the ended leader is a zombie its group id cannot be reused, so
  // anything it left in its group can be killed safely before the reap.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // With WNOHANG, waitid also returns 0 when nothing has ended; si_pid then stays 0, which is why
  // info is zeroed first.
  if (info.si_pid != pid_) return true;
  kill(-pid_, SIGKILL);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) exit_ = DecodeStatus(status);
  endedAt_ = NowSeconds();
  return false;
}

std::optional<int> ChildProcess::Wait(double seconds) {
  const double deadline = NowSeconds() + seconds;
  while (Running()) {
    // Checked after Running(), so even Wait(0) looks once and can return the code of a child that
    // has already ended.
    if (NowSeconds() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exit_;
}

void ChildProcess::Terminate(double graceSeconds) {
  if (pid_ <= 0 || !Running()) return;
  kill(-pid_, SIGTERM);
  if (!Wait(graceSeconds)) Kill();
}

void ChildProcess::Kill() {
  // Running() may itself reap the child here, in which case the exit code it stored is kept and no
  // signal is sent.
  if (pid_ <= 0 || !Running()) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) exit_ = DecodeStatus(status);
  endedAt_ = NowSeconds();
}

std::string ChildProcess::Stdout() const { return ReadFile(outPath_); }
std::string ChildProcess::Stderr() const { return ReadFile(errPath_); }

double ChildProcess::ElapsedSeconds() const { return (exit_ ? endedAt_ : NowSeconds()) - startedAt_; }

std::string ChildProcess::Describe() const {
  std::string state = !Started() ? "not started" : exit_ ? "exit " + std::to_string(*exit_) : "running";
  std::string err = Stderr();
  if (err.size() > 1500) err = "..." + err.substr(err.size() - 1500);
  return "`" + command_ + "` (" + state + "); stderr: " + (err.empty() ? "(empty)" : err);
}

}  // namespace e2e

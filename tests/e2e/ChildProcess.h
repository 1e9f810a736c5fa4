// ChildProcess: one program started by an end-to-end test, in its own process group, with its output
// caught in files and a bounded wait. The group is killed (SIGKILL) when the object goes, so a test that
// fails or times out leaves nothing running; a test process that dies takes its children with it.
#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// How the child's environment differs from the test's: `set` entries are added or replaced, names in
// `unset` are removed, and every inherited name starting with one of `dropPrefixes` is removed.
struct ChildEnv {
  std::map<std::string, std::string> set;
  std::vector<std::string> unset;
  std::vector<std::string> dropPrefixes;
};

class ChildProcess {
 public:
  // Starts `argv[0]` (a path) with `argv`; stdout and stderr go to `outDir`/NAME.out and NAME.err, where
  // NAME is `name`. `keepFd` (when >= 0) stays open in the child as that same descriptor number.
  // Check Started() afterwards.
  ChildProcess(const std::string& name, std::vector<std::string> argv, const ChildEnv& env,
               const std::string& outDir, int keepFd = -1);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // Waits at most `seconds` for the child to end. Returns its exit code, or 128 + signal when a signal
  // ended it; nullopt when it is still running at the deadline (it keeps running).
  std::optional<int> Wait(double seconds);
  // True while the child has not ended (reaps it when it has).
  bool Running();
  // Kills the whole process group (SIGKILL) and reaps the child. Safe to call twice.
  void Kill();
  // SIGTERM to the group, then Kill() if it is still there after `graceSeconds` (servers that should
  // clean up after themselves, like Xvfb's socket and lock file).
  void Terminate(double graceSeconds);
  // What the child wrote so far.
  std::string Stdout() const;
  std::string Stderr() const;
  // Wall seconds from the start to the end seen by Wait/Running (or to now while it runs).
  double ElapsedSeconds() const;
  // One line for a failure message: the command, the exit state and the tail of stderr.
  std::string Describe() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_;
  std::string command_;
  std::string outPath_, errPath_;
  double startedAt_ = 0, endedAt_ = 0;
};

// Monotonic seconds, for bounded polling loops in the tests.
double NowSeconds();

}  // namespace e2e

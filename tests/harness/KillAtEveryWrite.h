// KillAtEveryWrite: a game action killed at each of its store writes in turn.
//
// For n = 1, 2, … a forked child opens the store file, runs `prepare` (in-memory set-up, free of kill
// points), then `action` with SIGKILL raised at its n-th write to the file (each key written and each
// commit); the parent reopens the file and hands it to `check` (finished: the child got through all of
// it). The file is put back as it was before every run. Stops when the action runs to its end.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/PlayerPrefs.h"

namespace engine::test {

struct KillRun {
  int killPoints = 0;  // runs killed before the action finished
  bool finished = false;
};

inline KillRun KillAtEveryWrite(const std::string& path, const std::function<void()>& prepare,
                                const std::function<void()>& action, const std::function<void(bool finished)>& check,
                                int maxWrites = 400) {
  namespace fs = std::filesystem;
  engine::PlayerPrefs::Close();  // the last connection checkpoints the WAL: the file alone is the state
  const std::string saved = path + ".before";
  fs::copy_file(path, saved, fs::copy_options::overwrite_existing);
  KillRun run;
  for (int n = 1; n <= maxWrites && !run.finished; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    std::error_code ec;
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    fs::copy_file(saved, path, fs::copy_options::overwrite_existing);
    pid_t pid = fork();
    if (pid < 0) {
      ADD_FAILURE() << "fork failed";
      break;
    }
    if (pid == 0) {
      engine::PlayerPrefs::Open(path);
      if (prepare) prepare();
      int writes = 0;
      engine::PlayerPrefs::SetWriteProbeForTests([&writes, n] {
        if (++writes == n) raise(SIGKILL);
      });
      action();
      engine::PlayerPrefs::SetWriteProbeForTests(nullptr);
      engine::PlayerPrefs::Close();
      _exit(0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
      ADD_FAILURE() << "waitpid failed";
      break;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      run.finished = true;
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++run.killPoints;
    } else {
      ADD_FAILURE() << "the child ended with status " << status;
      break;
    }
    engine::PlayerPrefs::Open(path);
    check(run.finished);
    engine::PlayerPrefs::Close();
  }
  EXPECT_TRUE(run.finished) << "the action did not finish within " << maxWrites << " writes";
  return run;
}

}  // namespace engine::test

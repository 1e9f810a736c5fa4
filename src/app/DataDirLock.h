// DataDirLock: one copy of the game per data dir. App::Start takes it right after the data dir is
// resolved; a second copy on the same dir is refused before it reads or writes anything there.
//
// An advisory lock (flock) on DIR/vostrel.lock, held for the life of the process: the system drops it
// when the process ends, a crash or a kill included, so a stale lock file never blocks the next start.
#pragma once
#include <string>

namespace app {

class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Takes the lock of `dir`. False with `error` set (one line naming the dir) when another process holds
  // it or the lock file cannot be made.
  bool Acquire(const std::string& dir, std::string& error);
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace app

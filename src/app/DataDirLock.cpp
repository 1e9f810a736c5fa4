#include "app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/PrivateFiles.h"

namespace app {

DataDirLock::~DataDirLock() { Release(); }

bool DataDirLock::Acquire(const std::string& dir, std::string& error) {
  Release();
  const std::string path = dir + "/vostrel.lock";
  // O_CLOEXEC: a program the game starts does not inherit (and so does not prolong) the lock.
  // Never through a planted link (the pid below would be written into its target).
  std::string why;
  int fd = engine::PrivateFiles::OpenReadWrite(path, &why);
  if (fd < 0) {
    error = "data dir " + dir + ": cannot create its lock file " + path + " (" + why + ")";
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    error = e == EWOULDBLOCK ? "data dir " + dir + " is in use by another copy of the game"
                             : "data dir " + dir + ": cannot lock it (" + std::strerror(e) + ")";
    return false;
  }
  // The holder's pid, for a person looking at the folder; the lock itself is what counts.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
  fd_ = fd;
  return true;
}

void DataDirLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing drops the flock
  fd_ = -1;
}

}  // namespace app

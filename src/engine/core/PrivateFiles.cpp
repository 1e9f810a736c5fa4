#include "engine/core/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

void Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
}

// The descriptor's file must be a regular file of this user; it is made 0600.
bool Tighten(int fd, std::string* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Fail(error, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Fail(error, "not a regular file");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    Fail(error, "owned by another user");
    return false;
  }
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
    Fail(error, std::strerror(errno));
    return false;
  }
  return true;
}

int OpenChecked(const std::string& path, int flags, std::string* error) {
  // O_NONBLOCK: a FIFO planted under the name must not hang the open; it is refused just below.
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    Fail(error, errno == ELOOP ? "a symbolic link stands where the file should be" : std::strerror(errno));
    return -1;
  }
  if (!Tighten(fd, error)) {
    ::close(fd);
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

int PrivateFiles::Open(const std::string& path, bool truncate, std::string* error) {
  const int fd = OpenChecked(path, O_WRONLY | (truncate ? 0 : O_APPEND), error);
  // Emptied only once it is known to be ours and regular.
  if (fd >= 0 && truncate && ::ftruncate(fd, 0) != 0) {
    Fail(error, std::strerror(errno));
    ::close(fd);
    return -1;
  }
  return fd;
}

int PrivateFiles::OpenReadWrite(const std::string& path, std::string* error) { return OpenChecked(path, O_RDWR, error); }

bool PrivateFiles::Append(const std::string& path, std::string_view text, std::string* error) {
  const int fd = Open(path, false, error);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, text);
  if (!ok) Fail(error, std::strerror(errno));
  ::close(fd);
  return ok;
}

bool PrivateFiles::WriteWhole(const std::string& path, std::string_view bytes, bool durable, std::string* error) {
  static std::atomic<unsigned> counter{0};
  int fd = -1;
  std::string tmp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // O_EXCL: a name someone planted (a link included) is never opened; another is tried.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Fail(error, std::strerror(errno));
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
  if (!ok) Fail(error, std::strerror(errno));
  if (::close(fd) != 0 && ok) {
    Fail(error, std::strerror(errno));
    ok = false;
  }
  // rename() replaces a link at `path` itself, never the file it points to.
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    Fail(error, std::strerror(errno));
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool PrivateFiles::Read(const std::string& path, std::string& out, size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxBytes;
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
      const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    ok = got == out.size();
    // A file that grew while being read is not the one that was measured.
    char extra;
    if (ok && ::read(fd, &extra, 1) > 0) ok = false;
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

std::string PrivateFiles::CheckFolder(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
  if (st.st_uid != ::geteuid()) return dir + " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return dir + " can be written by other users (chmod 700 it)";
  return {};
}

std::string PrivateFiles::MakeFolder(const std::string& dir) {
  std::error_code ec;
  const std::filesystem::path p(dir);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return dir + " cannot be created: " + std::strerror(errno);
  std::string why = CheckFolder(dir);
  if (!why.empty()) return why;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 07777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
    return dir + " cannot be made private: " + std::strerror(errno);
  return {};
}

}  // namespace engine

#include "platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace {
std::shared_ptr<UrlOpenerService>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<UrlOpenerService> s;
  return s;
}
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
}  // namespace

bool UrlOpener::Acceptable(const std::string& url) {
  size_t head = 0;
  if (StartsWith(url, "https://")) head = 8;
  else if (StartsWith(url, "http://")) head = 7;
  else if (StartsWith(url, "mailto:")) head = 7;
  else return false;
  if (url.size() <= head) return false;
  // Unsigned, so that UTF-8 bytes above 0x7f do not turn negative and pass for control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool UrlOpener::Open(const std::string& url) {
  if (!Acceptable(url)) {
    engine::Log::Warn("url opener: not an http, https or mailto link; nothing opened");
    return false;
  }
  if (!Installed()) Installed() = std::make_shared<XdgUrlOpener>();
  return Installed()->Open(url);
}

void UrlOpener::Install(std::shared_ptr<UrlOpenerService> service) { Installed() = std::move(service); }

bool XdgUrlOpener::Open(const std::string& url) {
  // The argument array needs writable char pointers, hence the local string copies.
  std::string prog = "xdg-open";
  std::string arg = url;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (rc != 0) {
    engine::Log::Warn("url opener: xdg-open cannot be started; nothing opened");
    return false;
  }
  // Reaped on a waiting thread that touches nothing else, so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

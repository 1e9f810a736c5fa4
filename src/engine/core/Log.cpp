#include "engine/core/Log.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/PrivateFiles.h"

namespace engine {
namespace {
struct LogState {
  std::mutex mu;
  bool debug = false;
  bool toStderr = true;
  int file = -1;  // the log file, opened by PrivateFiles (0600, never through a link)
  std::vector<std::string> secrets;  // longest first
  std::function<void(LogLevel, const std::string&)> sink;
};
LogState& S() {
  static LogState s;
  return s;
}
// Every secret replaced by "***", whatever the letter case it comes back in (a peer may echo a key
// upper- or lower-cased; the request signature itself lower-cases the text it hashes).
std::string RedactLocked(const LogState& s, const std::string& line) {
  if (s.secrets.empty()) return line;
  std::string lower = line;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  bool any = false;
  for (const std::string& secret : s.secrets) {
    std::string needle = secret;
    for (char& c : needle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find(needle) == std::string::npos) continue;
    const std::string& src = any ? out : line;
    std::string next, nextLower;
    for (size_t at = 0;;) {
      const size_t hit = lower.find(needle, at);
      if (hit == std::string::npos) {
        next += src.substr(at);
        nextLower += lower.substr(at);
        break;
      }
      next += src.substr(at, hit - at) + "***";
      nextLower += lower.substr(at, hit - at) + "***";
      at = hit + needle.size();
    }
    out = std::move(next);
    lower = std::move(nextLower);
    any = true;
  }
  return any ? out : line;
}

const char* Tag(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, const std::string& line, bool echo) {
  auto& s = S();
  std::function<void(LogLevel, const std::string&)> sink;
  std::string redacted;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (level == LogLevel::Debug && !s.debug) return;
    const std::string text = RedactLocked(s, line);
    if (s.toStderr && echo) std::fprintf(stderr, "[%s] %s\n", Tag(level), text.c_str());
    if (s.file >= 0) {
      const std::string out = std::string("[") + Tag(level) + "] " + text + "\n";
      (void)!::write(s.file, out.data(), out.size());  // one write per line: lines never interleave
    }
    sink = s.sink;
    redacted = text;
  }
  if (sink) sink(level, redacted);
}
void Log::Debug(const std::string& line) { Write(LogLevel::Debug, line); }
void Log::Info(const std::string& line) { Write(LogLevel::Info, line); }
void Log::Warn(const std::string& line) { Write(LogLevel::Warn, line); }
void Log::Error(const std::string& line) { Write(LogLevel::Error, line); }
void Log::EnableDebug(bool on) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().debug = on;
}
bool Log::DebugEnabled() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().debug;
}
void Log::EnableStderr(bool on) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().toStderr = on;
}
void Log::SetFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(S().mu);
  if (S().file >= 0) ::close(S().file);
  S().file = -1;
  if (path.empty()) return;
  std::string why;
  S().file = PrivateFiles::Open(path, false, &why);
  if (S().file < 0) std::fprintf(stderr, "[warn] the log file %s cannot be opened (%s)\n", path.c_str(), why.c_str());
}
void Log::SetSecrets(std::vector<std::string> secrets) {
  secrets.erase(std::remove_if(secrets.begin(), secrets.end(), [](const std::string& x) { return x.empty(); }),
                secrets.end());
  // Longest first, so that a secret containing another is replaced whole.
  std::sort(secrets.begin(), secrets.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
  std::lock_guard<std::mutex> lock(S().mu);
  S().secrets = std::move(secrets);
}
std::string Log::Redact(const std::string& text) {
  std::lock_guard<std::mutex> lock(S().mu);
  return RedactLocked(S(), text);
}
size_t Log::LongestSecret() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().secrets.empty() ? 0 : S().secrets.front().size();
}
void Log::SetSink(std::function<void(LogLevel, const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().sink = std::move(sink);
}

}  // namespace engine

/*
 * Filters log lines by level and passes each accepted one to stderr, an append-mode file and a
 * callback, in that order. The switches and outputs live in one shared state behind one mutex, so
 * lines from several threads do not mix in the file. The level helpers all go through Write, which
 * holds the mutex for the first two outputs and releases it before the callback.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {
namespace {
struct LogState {
  std::mutex mu;
  bool debug = false;
  bool toStderr = true;
  std::ofstream file;
  std::function<void(LogLevel, const std::string&)> sink;
};
LogState& S() {
  static LogState s;
  return s;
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

void Log::Write(LogLevel level, const std::string& line) {
  auto& s = S();
  std::function<void(LogLevel, const std::string&)> sink;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (level == LogLevel::Debug && !s.debug) return;
    if (s.toStderr) std::fprintf(stderr, "[%s] %s\n", Tag(level), line.c_str());
    if (s.file.is_open()) {
      s.file << '[' << Tag(level) << "] " << line << '\n';
      s.file.flush();
    }
    // Copied under the lock and called after it, because a sink that logs or calls SetSink would
    // otherwise lock this non-recursive mutex twice.
    sink = s.sink;
  }
  if (sink) sink(level, line);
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
  if (S().file.is_open()) S().file.close();
  // A failed open leaves the stream closed, so Write then skips the file.
  if (!path.empty()) S().file.open(path, std::ios::app);
}
void Log::SetSink(std::function<void(LogLevel, const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().sink = std::move(sink);
}

}  // namespace engine

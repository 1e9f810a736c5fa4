// Log: the program's one log switch.
//
// Lines go to stderr and, once SetFile is called, to DIR/vostrel.log. The game's own debug log (its
// `Debuger`) is Log::Debug, shown only when debug logging is enabled. Tests can capture lines with a sink.
// Never log secrets (backend keys, signatures' secret): callers redact before logging.
#pragma once
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
 public:
  static void Debug(const std::string& line);
  static void Info(const std::string& line);
  static void Warn(const std::string& line);
  static void Error(const std::string& line);
  static void Write(LogLevel level, const std::string& line);

  // Debug lines are dropped unless enabled (release default: off).
  static void EnableDebug(bool on);
  static bool DebugEnabled();
  // Echo to stderr (default on; quiet in tests).
  static void EnableStderr(bool on);
  // Also append to this file (empty path: stop).
  static void SetFile(const std::string& path);
  // A test sink receives every line that passes the level filter; nullptr removes it.
  static void SetSink(std::function<void(LogLevel, const std::string&)> sink);
};

}  // namespace engine

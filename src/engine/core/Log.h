// Log: the program's one log switch.
//
// Lines go to stderr and, once SetFile is called, to DIR/vostrel.log. The game's own debug log (its
// `Debuger`) is Log::Debug, shown only when debug logging is enabled. Tests can capture lines with a sink.
// Secrets registered with SetSecrets (backend keys, the signatures' secret) never reach a log line, in
// any letter case: every line is redacted before it is written, echoed or given to a sink.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
 public:
  static void Debug(const std::string& line);
  static void Info(const std::string& line);
  static void Warn(const std::string& line);
  static void Error(const std::string& line);
  // `echo` false keeps the line off stderr (a caller that prints it once itself).
  static void Write(LogLevel level, const std::string& line, bool echo = true);

  // Debug lines are dropped unless enabled (release default: off).
  static void EnableDebug(bool on);
  static bool DebugEnabled();
  // Echo to stderr (default on; quiet in tests).
  static void EnableStderr(bool on);
  // Also append to this file (empty path: stop). Created 0600; a link standing there is refused.
  static void SetFile(const std::string& path);
  // The values no line may show; each is replaced by "***" whatever its letter case. Empty ones are
  // ignored. Replaces the earlier list.
  static void SetSecrets(std::vector<std::string> secrets);
  // `text` with the secrets replaced, as a log line would show it.
  static std::string Redact(const std::string& text);
  // The length of the longest secret (0 when none), for callers that cut text after redacting.
  static size_t LongestSecret();
  // A test sink receives every line that passes the level filter; nullptr removes it.
  static void SetSink(std::function<void(LogLevel, const std::string&)> sink);
};

}  // namespace engine

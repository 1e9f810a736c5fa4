// CrashReporter: the phone's crash-reporting SDK, played on the desktop by a local reporter.
//
// BuglyTool::Init (start-up) calls Start once. On a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) or an uncaught exception it writes DIR/crashes/<UTC time>.txt: the signal, the exception's
// text, the version, the application id, the raw frames, the last lines of the game's log and a
// symbolised stack trace (backward-cpp with libdw), then lets the process die of the same signal. The
// handler writes the first parts with plain system calls from buffers prepared at Start; only the
// symbolising at the very end allocates, so a damaged heap costs at most that last section.
// At the next launch Start logs one line per report not mentioned before. Main thread, once.
// Reports are 0600 in a 0700 folder, and the log lines they quote carry no player or device id
// (AddPrivateId) and no secret (the log redacts those before writing).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CrashReporterConfig {
  std::string crashDir;  // DATA_DIR/crashes, made when missing
  std::string version;   // the build's version
  std::string appId;     // the reporter's application id ("" when none)
  std::string logFile;   // the game's log; its tail goes into the report ("" for none)
};

class CrashReporter {
 public:
  // Installs the handlers (replacing earlier ones of this reporter). False, after one log line, when
  // the crash folder cannot be made; nothing is installed then.
  static bool Start(const CrashReporterConfig& config);
  // Puts back the handlers that were there before Start (tests).
  static void Stop();
  static bool Running();
  // The session's recording, named in a report so the crash can be played again ("" for none), and
  // the frame the game is on (the app, every frame). Any time after Start.
  static void SetRecording(const std::string& path);
  static void NoteFrame(int64_t frame);
  // An id of the player or the device (advertising id, attribution device id) that a report must not
  // carry: every copy in the log lines it quotes becomes "***", whatever the letter case. Ids shorter
  // than 4 characters are ignored; up to 8 are kept. Any time (main thread); kept across Start/Stop.
  static void AddPrivateId(const std::string& id);
  // Report files in `crashDir` not yet announced; marks them announced. Start calls it and logs.
  static std::vector<std::string> TakeWaitingReports(const std::string& crashDir);
};

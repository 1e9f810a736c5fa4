// Recording: what a session needs to be played again, written as it goes, and its playback.
//
// A recording is a text file: one JSON header line (build id, content digest, seed, clock start, the
// settings that change behaviour, the screen size), then one short line per event, each with its frame:
//   p F D|U|M button x y   a pointer event the game consumed (output pixels)
//   k F D|U key            a key the game consumed
//   t F HEX                typed text
//   s F w h                the output changed size
//   c F ms                 the wall clock was set (a stall, a suspended laptop)
//   a F channel n          n answers of an outside service were taken in (a thread's answers)
//   h F part=hex ...       state digests at a checkpoint
//   end F DIGEST           the session ended normally, in this final state
// Every line is handed to the system as it is made, so a crash keeps everything up to its frame.
//
// Playback hands each kind back at the frame it was recorded on: the app feeds inputs, sizes and clock
// settings before the frame; outside services ask Admit() how many of their answers to take in; the app
// compares checkpoints after the frame. Main thread only (Admit from the main thread of its caller).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Recording {
 public:
  enum class Mode { Off, Record, Replay };
  struct Input {
    char kind = 'p';  // 'p' pointer, 'k' key, 't' text
    char what = 'D';  // 'D' down, 'U' up, 'M' move (pointer)
    int code = 0;     // button or key
    float x = 0, y = 0;
    std::string text;
  };
  // Named digests of the game's state at one checkpoint, in a fixed order.
  using Digests = std::vector<std::pair<std::string, uint64_t>>;

  // Starts writing `path` with `header` as its first line. False with `error` when it cannot be made.
  static bool StartRecording(const std::string& path, const nlohmann::json& header, std::string& error);
  // Reads a recording for playback; `header` gets its first line. False with `error` (one line).
  static bool StartReplay(const std::string& path, nlohmann::json& header, std::string& error);
  // Writes the end line with the final state's digest (recording, when `ended`) and closes; playback:
  // forgets the recording.
  static void Finish(bool ended, const std::string& finalDigest = "");
  static Mode mode();
  static const std::string& Path();

  // The app, before each frame's step: the frame about to run (0 first).
  static void SetFrame(int64_t frame);
  static int64_t Frame();

  // ---- recording ----
  static void NoteInput(const Input& in);
  static void NoteScreen(int w, int h);
  static void NoteClock(int64_t unixMillis);
  static void NoteCheckpoint(const Digests& d);

  // ---- playback: what was recorded for the current frame ----
  static std::vector<Input> InputsNow();
  static bool ScreenNow(int& w, int& h);
  static bool ClockNow(int64_t& unixMillis);
  // Compares `d` with the checkpoint recorded at this frame (none: ""). Empty when they match, else the
  // names of the parts that differ.
  static std::string CheckpointNow(const Digests& d, bool& had);
  // The last frame the recording reaches and whether it ended normally.
  static int64_t LastFrame();
  static bool EndedNormally();
  // The final state's digest the end line names ("" when none).
  static const std::string& FinalDigest();

  // ---- outside answers ----
  // A service that takes in answers made by another thread, once a frame: how many to take of the
  // `available()` waiting. Off: all. Recording: all, noted. Playback: exactly the recorded number,
  // waiting (at most `waitSeconds` of real time) for them to arrive; a missing answer sets Divergence().
  static size_t Admit(const char* channel, const std::function<size_t()>& available, double waitSeconds = 10);
  // Playback: the first fault found outside the checkpoints (a missing answer), "" when none.
  static const std::string& Divergence();

  // Where SaveCopy puts its copies (the app, at start-up: DATA/saved-sessions).
  static void SetCopyFolder(const std::string& folder);
  // "Save this session": a copy of the recording so far, for a bug report. Its path, or "" when this
  // session is not being recorded or the copy failed (logged).
  static std::string SaveCopy();

  // The program's build id (the linker's build-id note; "unknown" without one).
  static std::string BuildId();
  // FNV-1a, the digest checkpoints use.
  static uint64_t Hash(const void* data, size_t n, uint64_t seed = 1469598103934665603ULL);
  static std::string Hex(uint64_t v);
};

}  // namespace engine

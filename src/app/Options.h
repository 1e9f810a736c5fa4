// Options: the command line of the `vostrel` binary.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;      // no window; the headless software renderer
  bool nullRender = false;    // no drawing at all
  int64_t frames = -1;        // run this many frames, then exit 0 (-1: no limit)
  double seconds = -1;        // run this long in game time, then exit 0 (-1: no limit)
  bool fast = false;          // headless: simulate as fast as possible instead of real time
  std::string screenshot;     // PNG of the last frame
  std::string dataDir;        // store, logs and every file the game writes
  std::string settings;       // settings file
  std::string scene;          // first scene instead of the default
  std::optional<uint64_t> seed;  // scripted random and a fixed wall-clock start
  std::optional<int64_t> clockStart;  // Unix seconds the game's clock starts at; it then runs with game time
  std::string contentDir;     // content root (default: the source tree's content/)
  bool autoplay = false;      // the built-in player plays
  bool botAds = false;        // the built-in player watches offered videos
  std::string botSkill;       // the built-in player's skill level ("": its own aimed play)
  std::string report;         // JSON report written at exit
  int width = 405, height = 720;  // window size in screen points (portrait 9:16)
  bool verbose = false;       // debug log lines
  bool checkContent = false;  // load every content file once, report, exit (no data dir, no window)
  std::string checkStore;     // check the store of this data dir, report, exit (changes nothing)
  std::string record;         // write the session's recording here (a window records into the data dir anyway)
  std::string replay;         // play this recording again and check it follows the same path
  int64_t crashAtFrame = -1;  // tests: end the run by SIGSEGV at this frame (crash reports, replays of crashes)
};

// Parses argv. On a bad option returns false and sets `error` to one line; `--help` sets `helpText`.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error, std::string& helpText);

}  // namespace app

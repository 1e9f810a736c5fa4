// E2eKit: what the end-to-end tests share — where the built programs are, a temporary folder per test,
// a hermetic environment for the game, one bounded run of `vostrel`, and readers for what a run leaves
// behind (the PNG screenshot's header and pixels, the preference store, the JSON report).
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/ChildProcess.h"

namespace e2e {

// Path of a program built next to the test binary ("vostrel", "vostrel-admin").
std::string BinPath(const std::string& program);
// Full path of `program` found on PATH; empty when it is not installed.
std::string FindOnPath(const std::string& program);

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "vostrel-e2e");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path()/name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The environment every game run gets: no VOSTREL_* overrides or settings file from the machine
// (config and data homes point into `scratch`), sound on the dummy driver (no sound card needed).
ChildEnv GameEnv(const std::string& scratch);

// Writes `text` to `path` (creating nothing else). Returns false when it cannot.
bool WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// One finished run of a program.
struct RunResult {
  std::optional<int> exitCode;  // nullopt: it was still running at the deadline and was killed
  std::string out, err;
  double wallSeconds = 0;
  std::string described;  // the command, exit state and stderr tail, for failure messages
};
// Runs `args` (args[0] is the program's path) with `env`, keeping its output in `scratch`, for at most
// `timeoutSeconds`; a run still going at the deadline is killed.
RunResult Run(const std::string& name, const std::vector<std::string>& args, const ChildEnv& env,
              const std::string& scratch, double timeoutSeconds);
// Runs the game: BinPath("vostrel") followed by `args`, in GameEnv(scratch).
RunResult RunGame(const std::vector<std::string>& args, const std::string& scratch, double timeoutSeconds);

// Lines of `text` (without their ends).
std::vector<std::string> Lines(const std::string& text);
// The stderr lines the program wrote itself, "vostrel: ..." (its log lines, "[info] ...", are echoed
// there too).
std::vector<std::string> ProgramLines(const std::string& err);

// ---- PNG screenshots

// Width and height from the file's IHDR chunk; nullopt when the file is missing or not a PNG.
struct PngSize {
  int width = 0, height = 0;
};
std::optional<PngSize> ReadPngHeader(const std::string& path);

// How varied a picture is: distinct RGBA values and the share of pixels holding the commonest one.
struct PixelStats {
  int width = 0, height = 0;
  size_t distinctColours = 0;
  double commonestShare = 1.0;
};
// Decodes the PNG; nullopt when it cannot be read.
std::optional<PixelStats> ReadPixelStats(const std::string& path);

// ---- the preference store

// Every key and its value as text, from DIR/prefs.db opened read-only (the game may still be running).
// nullopt (with `error`) when the file cannot be opened or has no readable prefs table.
std::optional<std::map<std::string, std::string>> ReadPrefs(const std::string& dbPath, std::string* error = nullptr);

// Replaces the value of a key already in the store (the game not running). False when nothing changed.
bool UpdatePref(const std::string& dbPath, const std::string& key, const std::string& value);
// Writes an integer key as the game stores one (added when absent; the game not running).
bool SetIntPref(const std::string& dbPath, const std::string& key, int64_t value);

// One column of a table as SQLite's table_info tells it.
struct Column {
  std::string name, type;
  bool notNull = false;
  int primaryKeyIndex = 0;  // 1-based position in the primary key, 0 when not part of it
};
std::vector<Column> TableColumns(const std::string& dbPath, const std::string& table);

// ---- reports

// The JSON object in `path`; nullopt (with `error`) when missing or not JSON.
std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error = nullptr);

}  // namespace e2e

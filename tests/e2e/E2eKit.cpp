#include "e2e/E2eKit.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/render/Image.h"

namespace e2e {

std::string BinPath(const std::string& program) { return std::string(VOSTREL_BIN_DIR) + "/" + program; }

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry traditionally means the current directory; it is skipped, so the result
    // does not depend on where the tests are started.
    if (dir.empty()) continue;
    std::string candidate = dir + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

TempDir::TempDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
  // buffer. If it fails, path_ stays empty and the destructor removes nothing.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload reports a failed removal in ec instead of throwing out of a
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

ChildEnv GameEnv(const std::string& scratch) {
  ChildEnv env;
  env.dropPrefixes = {"VOSTREL_"};
  env.set["XDG_CONFIG_HOME"] = scratch + "/config-home";
  env.set["XDG_DATA_HOME"] = scratch + "/data-home";
  env.set["SDL_AUDIODRIVER"] = "dummy";
  return env;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

RunResult Run(const std::string& name, const std::vector<std::string>& args, const ChildEnv& env,
              const std::string& scratch, double timeoutSeconds) {
  RunResult r;
  ChildProcess p(name, args, env, scratch);
  if (!p.Started()) {
    r.described = "could not start " + (args.empty() ? std::string("(nothing)") : args[0]);
    return r;
  }
  r.exitCode = p.Wait(timeoutSeconds);
  // Killing comes before the reads below: it fixes the end time for wallSeconds and stops the
  // child from adding output. exitCode stays empty to mark the timeout, although the description
  // then shows the state left by the kill, normally exit 137.
  if (!r.exitCode) p.Kill();
  r.wallSeconds = p.ElapsedSeconds();
  r.out = p.Stdout();
  r.err = p.Stderr();
  r.described = p.Describe() + (r.exitCode ? "" : " [killed after " + std::to_string(timeoutSeconds) + " s]");
  return r;
}

RunResult RunGame(const std::vector<std::string>& args, const std::string& scratch, double timeoutSeconds) {
  std::vector<std::string> all = {BinPath("vostrel")};
  all.insert(all.end(), args.begin(), args.end());
  // The fixed name means each game run in the same scratch folder truncates vostrel.out and
  // vostrel.err. A game that runs alongside another one there needs a different name, given to
  // ChildProcess or Run directly.
  return Run("vostrel", all, GameEnv(scratch), scratch, timeoutSeconds);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  std::string line;
  while (std::getline(s, line)) out.push_back(line);
  return out;
}

std::vector<std::string> ProgramLines(const std::string& err) {
  std::vector<std::string> out;
  for (auto& l : Lines(err))
    if (l.rfind("vostrel: ", 0) == 0) out.push_back(l);
  return out;
}

std::optional<PngSize> ReadPngHeader(const std::string& path) {
  // Signature (8 bytes), then the first chunk: length (4), "IHDR" (4), width (4, big-endian), height (4).
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  // The 24 bytes are 8 + 4 + 4 + 4 + 4, ending just after the height. A missing or shorter file
  // fails this read.
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return std::nullopt;
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(b, kSig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return std::nullopt;
  auto be32 = [](const unsigned char* p) {
    // Each byte is widened to unsigned before shifting, so a high first byte does not shift into a
    // sign bit. Bytes 0, 0, 1, 104 give 256 + 104 = 360.
    return static_cast<int>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
  };
  return PngSize{be32(b + 16), be32(b + 20)};
}

std::optional<PixelStats> ReadPixelStats(const std::string& path) {
  engine::Image img;
  if (!engine::ReadPng(path, img) || img.width <= 0 || img.height <= 0) return std::nullopt;
  std::unordered_map<uint32_t, size_t> counts;
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    uint32_t c;
    // The four channel bytes become one map key. Its byte order depends on the machine, which does
    // not matter because keys are only compared for equality.
    std::memcpy(&c, &img.rgba[i], 4);
    ++counts[c];
  }
  size_t commonest = 0;
  for (auto& [c, n] : counts) commonest = std::max(commonest, n);
  PixelStats s;
  s.width = img.width;
  s.height = img.height;
  s.distinctColours = counts.size();
  // For 360 x 640 = 230400 pixels with 115200 of the commonest colour, the share is 0.5. The sizes
  // were checked to be positive above, so the divisor is not zero.
  s.commonestShare = static_cast<double>(commonest) / (static_cast<double>(img.width) * img.height);
  return s;
}

namespace {

// Closes the connection on every way out of a function, including after a failed open, which can
// still hand back a handle. Statements must be finalized before that, because sqlite3_close
// refuses while any are outstanding.
struct Db {
  sqlite3* db = nullptr;
  ~Db() { sqlite3_close(db); }
};

}  // namespace

std::optional<std::map<std::string, std::string>> ReadPrefs(const std::string& dbPath, std::string* error) {
  // Copies the reason into a string at once; SQLite's message belongs to the connection, which
  // closes when the caller returns.
  auto fail = [&](const std::string& why) -> std::optional<std::map<std::string, std::string>> {
    if (error) *error = dbPath + ": " + why;
    return std::nullopt;
  };
  if (!std::filesystem::exists(dbPath)) return fail("no such file");
  Db d;
  if (sqlite3_open_v2(dbPath.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(d.db));
  sqlite3_busy_timeout(d.db, 3000);  // the running game may be writing
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d.db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(d.db));
  std::map<std::string, std::string> out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    const unsigned char* v = sqlite3_column_text(st, 1);
    // SQL NULL comes back as a null pointer and is stored as an empty string, so the map cannot
    // tell the two apart.
    out[k ? reinterpret_cast<const char*>(k) : ""] = v ? reinterpret_cast<const char*>(v) : "";
  }
  sqlite3_finalize(st);
  // Any other code means the reading stopped early, for instance on a lock that outlasted the busy
  // timeout; the partial map is then discarded.
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(d.db));
  return out;
}

bool UpdatePref(const std::string& dbPath, const std::string& key, const std::string& value) {
  Db d;
  if (sqlite3_open_v2(dbPath.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d.db, "UPDATE prefs SET value = ?2 WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
  // An UPDATE that matches no row still ends with SQLITE_DONE, so the change count is what reveals
  // an unknown key.
  bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(d.db) == 1;
  sqlite3_finalize(st);
  return ok;
}

bool SetIntPref(const std::string& dbPath, const std::string& key, int64_t value) {
  Db d;
  if (sqlite3_open_v2(dbPath.c_str(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO prefs(key, value, type) VALUES (?1, ?2, 'int')", -1, &st,
                         nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 2, value);
  bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(d.db) == 1;
  sqlite3_finalize(st);
  return ok;
}

std::vector<Column> TableColumns(const std::string& dbPath, const std::string& table) {
  std::vector<Column> cols;
  Db d;
  if (sqlite3_open_v2(dbPath.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return cols;
  sqlite3_stmt* st = nullptr;
  // table_info rows: cid, name, type, notnull, dflt_value, pk
  if (sqlite3_prepare_v2(d.db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", -1, &st, nullptr) !=
      SQLITE_OK)
    return cols;
  sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    Column c;
    c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const unsigned char* t = sqlite3_column_text(st, 1);
    c.type = t ? reinterpret_cast<const char*>(t) : "";
    c.notNull = sqlite3_column_int(st, 2) != 0;
    c.primaryKeyIndex = sqlite3_column_int(st, 3);
    cols.push_back(std::move(c));
  }
  sqlite3_finalize(st);
  return cols;
}

std::optional<nlohmann::json> ReadJson(const std::string& path, std::string* error) {
  if (!std::filesystem::exists(path)) {
    if (error) *error = path + ": no such file";
    return std::nullopt;
  }
  // The last argument turns exceptions off; bad text gives a discarded value instead, tested next.
  nlohmann::json j = nlohmann::json::parse(ReadText(path), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = path + ": not JSON: " + ReadText(path).substr(0, 200);
    return std::nullopt;
  }
  return j;
}

}  // namespace e2e

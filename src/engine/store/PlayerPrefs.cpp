#include "engine/store/PlayerPrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {

// Variant order fixes the type tags below: 0 int, 1 float, 2 string.
using Value = std::variant<int32_t, float, std::string>;
constexpr const char* kTypeNames[] = {"int", "float", "string"};

// Exact equality (bitwise for floats, so -0.0 vs 0.0 and NaN payloads count as different).
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof(float)) == 0;
  }
  return a == b;
}

struct LogLine {
  LogLevel level;
  std::string text;
};

struct Store {
  std::mutex mu;
  bool open = false;
  sqlite3* db = nullptr;  // null: in-memory store (or not open)
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  std::string path;
  std::unordered_map<std::string, Value> mirror;
  // Keys whose mirror state (present: upsert, absent: delete) has not reached the file because a
  // write failed (disk full). Retried on every later write and on Save.
  std::unordered_set<std::string> pending;
  // Keys whose row in the file could not be read (they read as their default). Their row is copied aside
  // before anything replaces it.
  std::unordered_set<std::string> unreadable;
  // Keys whose read already logged a problem (one line per key and open).
  std::unordered_set<std::string> warnedRead;
  bool writeFailing = false;      // a failure streak was already logged
  // Transactions: the thread running one holds txMu (writers from other threads wait on it); inside,
  // every write joins one SQLite transaction and its key is remembered, so a failed commit can put all of
  // them back on the pending list.
  std::recursive_mutex txMu;
  int txDepth = 0;
  bool txOpen = false;  // BEGIN succeeded on the file
  bool txFailed = false;
  Durability txDurability = Durability::Crash;
  std::vector<std::string> txKeys;
  bool warnedClosedWrite = false; // "write before Open" was already logged for this closed period
  sqlite3_stmt* copyAside = nullptr;  // copies a row into prefs_unreadable before it is replaced
  std::function<void()> writeProbe;  // tests: runs before every statement that changes the file
  int64_t commits = 0;               // commits that reached the file
  int64_t killAfter = 0;             // crash testing: SIGKILL right after this commit (0: never)
  std::string killKey;               // ... counting only the commits that write this key (empty: all)
  int64_t killKeySeen = 0;
  // Open(path) could not open the file: the store runs from memory, keeps the keys written meanwhile
  // (in `pending`) and RetryOpen tries the file again.
  bool fileLost = false;
};

Store& S() {
  static Store s;
  return s;
}

// Holds the store lock; log lines collected under it are written after it is released, so a log sink
// may itself use the store.
class Guard {
 public:
  Guard() : lock_(S().mu) {}
  ~Guard() {
    lock_.unlock();
    for (auto& l : logs_) Log::Write(l.level, l.text);
  }
  void Add(LogLevel level, std::string text) { logs_.push_back({level, std::move(text)}); }

 private:
  std::unique_lock<std::mutex> lock_;
  std::vector<LogLine> logs_;
};

// ---- opening ----

enum class OpenResult { Ok, Corrupt, Failed };

struct OpenError {
  OpenResult result = OpenResult::Ok;
  std::string reason;
};

bool PathExists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Corruption-class SQLite errors: the file is there but is not a usable database.
bool IsCorruptCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// An existing file that SQLite cannot open at all is put aside like a corrupt one.
OpenError Fail(sqlite3* db, int rc, const std::string& what, const std::string& path) {
  OpenError e;
  bool unopenable = (rc & 0xff) == SQLITE_CANTOPEN && PathExists(path);
  e.result = IsCorruptCode(rc) || unopenable ? OpenResult::Corrupt : OpenResult::Failed;
  e.reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return e;
}

void FinalizeAndClose(Store& s) {
  sqlite3_finalize(s.upsert);
  sqlite3_finalize(s.remove);
  sqlite3_finalize(s.removeAll);
  sqlite3_finalize(s.copyAside);
  s.upsert = s.remove = s.removeAll = s.copyAside = nullptr;
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
}

// Runs a statement that may return rows; `onRow` sees each. Returns the final SQLite code.
template <typename F>
int Query(sqlite3* db, const char* sql, F&& onRow) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  int n = sqlite3_column_bytes(st, i);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

// Text of a number as the store writes it: shortest round-trip form for floats.
std::string FloatText(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

std::string_view Trimmed(std::string_view t) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!t.empty() && blank(t.front())) t.remove_prefix(1);
  while (!t.empty() && blank(t.back())) t.remove_suffix(1);
  return t;
}

// Whole-text integer (64-bit, so a value past the 32-bit range is seen as such, not as garbage).
bool ParseInt64(std::string_view t, int64_t* out) {
  t = Trimmed(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), *out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Whole-text finite float.
bool ParseFloat(std::string_view t, float* out) {
  t = Trimmed(t);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto r = std::from_chars(t.data(), t.data() + t.size(), *out);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(*out);
}

// A 64-bit figure brought into the 32-bit range the store reads; true when it had to be clamped.
bool ClampToInt32(int64_t v, int32_t* out) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  *out = static_cast<int32_t>(std::clamp(v, lo, hi));
  return v < lo || v > hi;
}

// A value read as another type: the stored type itself, or another whose text parses as the wanted type.
// `clamped` is set when an integer had to be brought into range.
bool Convert(const Value& v, int32_t* out, bool* clamped) {
  if (const int32_t* i = std::get_if<int32_t>(&v)) {
    *out = *i;
    return true;
  }
  if (const float* f = std::get_if<float>(&v)) {
    if (!std::isfinite(*f) || std::trunc(*f) != *f) return false;
    *clamped = ClampToInt32(static_cast<int64_t>(std::clamp(static_cast<double>(*f), -9.2e18, 9.2e18)), out);
    return true;
  }
  int64_t w = 0;
  if (!ParseInt64(std::get<std::string>(v), &w)) return false;
  *clamped = ClampToInt32(w, out);
  return true;
}
bool Convert(const Value& v, float* out, bool*) {
  if (const float* f = std::get_if<float>(&v)) {
    *out = *f;
    return std::isfinite(*f);
  }
  if (const int32_t* i = std::get_if<int32_t>(&v)) {
    *out = static_cast<float>(*i);
    return true;
  }
  return ParseFloat(std::get<std::string>(v), out);
}
bool Convert(const Value& v, std::string* out, bool*) {
  if (const std::string* t = std::get_if<std::string>(&v)) *out = *t;
  else if (const int32_t* i = std::get_if<int32_t>(&v)) *out = std::to_string(*i);
  else *out = FloatText(std::get<float>(v));
  return true;
}

// Whether `v` reads as the type of variant index `type`.
bool Readable(const Value& v, size_t type) {
  bool clamped = false;
  int32_t i;
  float f;
  std::string t;
  return type == 0 ? Convert(v, &i, &clamped) && !clamped : type == 1 ? Convert(v, &f, &clamped) : Convert(v, &t, &clamped);
}

// One row as loaded: its value, or why it cannot be used.
struct Decoded {
  bool ok = false;
  Value value;
  std::string note;  // set when the value was repaired (clamped) or refused
};

// Decodes one row by its `type` column (by the value's storage class when the type is unknown). A number
// past the 32-bit range is clamped (noted); a float that is NULL (SQLite stores a NaN so), NaN or infinite,
// and a value of no usable form are refused (noted): such a key reads as its default.
Decoded DecodeRow(sqlite3_stmt* st) {
  Decoded d;
  const std::string type = ColumnText(st, 2);
  const int storage = sqlite3_column_type(st, 1);
  int kind = type == "int" ? 0 : type == "float" ? 1 : type == "string" ? 2
           : storage == SQLITE_INTEGER ? 0 : storage == SQLITE_FLOAT ? 1 : storage == SQLITE_TEXT ? 2 : -1;
  const std::string text = storage == SQLITE_NULL ? std::string() : ColumnText(st, 1);
  switch (kind) {
    case 0: {
      int64_t w = 0;
      if (storage == SQLITE_INTEGER) {
        w = sqlite3_column_int64(st, 1);
      } else if (storage == SQLITE_FLOAT) {
        const double x = sqlite3_column_double(st, 1);
        if (!std::isfinite(x) || std::trunc(x) != x) {
          d.note = "int row holds " + text;
          return d;
        }
        w = static_cast<int64_t>(std::clamp(x, -9.2e18, 9.2e18));
      } else if (!ParseInt64(text, &w)) {
        d.note = storage == SQLITE_NULL ? "int row holds NULL" : "int row holds '" + text + "'";
        return d;
      }
      int32_t i = 0;
      if (ClampToInt32(w, &i)) d.note = std::to_string(w) + " is past the 32-bit range; read as " + std::to_string(i);
      d.value = i;
      d.ok = true;
      return d;
    }
    case 1: {
      float f = 0;
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        const double x = sqlite3_column_double(st, 1);
        f = static_cast<float>(x);  // written from a float: exact
        if (!std::isfinite(f)) {
          d.note = "float row holds " + text;
          return d;
        }
      } else if (!ParseFloat(text, &f)) {
        d.note = storage == SQLITE_NULL ? "float row holds NULL (a NaN)" : "float row holds '" + text + "'";
        return d;
      }
      d.value = f;
      d.ok = true;
      return d;
    }
    case 2:
      if (storage == SQLITE_NULL) {
        d.note = "string row holds NULL";
        return d;
      }
      d.value = text;
      d.ok = true;
      return d;
  }
  d.note = "row of unknown type '" + type + "'";
  return d;
}

// fdatasync of the store file and its log, then fsync of their folder. False when one fails.
bool SyncNewStore(const std::string& path) {
  auto syncOne = [](const std::string& p, int flags) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT && (flags & O_DIRECTORY) == 0;  // no log yet: nothing to sync
    const bool ok = (flags & O_DIRECTORY ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    ::close(fd);
    return ok;
  };
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  return syncOne(path, O_RDONLY) && syncOne(path + "-wal", O_RDONLY) && syncOne(dir, O_RDONLY | O_DIRECTORY);
}

// Opens the file, checks it thoroughly and loads every row into s.mirror. On failure nothing stays open.
// The store and its companions owner-only, whatever the umask: the file is made 0600 before SQLite sees
// it (SQLite gives new -wal and -shm files the file's own mode), and companions left by older builds are
// narrowed. Nothing here follows a link planted under these names.
void MakeStoreFilesPrivate(const std::string& path) {
  std::string why;
  const int fd = PrivateFiles::OpenReadWrite(path, &why);
  if (fd >= 0) ::close(fd);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const int c = ::open((path + suffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (c < 0) continue;
    struct stat st {};
    if (::fstat(c, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) (void)::fchmod(c, 0600);
    ::close(c);
  }
}

OpenError TryOpen(Store& s, const std::string& path, size_t* skippedRows, std::vector<std::string>* notes) {
  MakeStoreFilesPrivate(path);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    OpenError e = Fail(db, rc, "open", path);
    sqlite3_close_v2(db);
    return e;
  }
  s.db = db;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // Until the file is known to be ours, closing must not checkpoint (which would write into it) nor
  // delete its -wal file: both are moved aside as they were.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto fail = [&](int code, const std::string& what) {
    OpenError e = Fail(db, code, what, path);
    FinalizeAndClose(s);
    return e;
  };
  auto corrupt = [&](const std::string& why) {
    FinalizeAndClose(s);
    return OpenError{OpenResult::Corrupt, why};
  };

  // Everything up to the schema check only reads: a file that turns out not to be ours is moved aside
  // byte for byte as it was.
  std::string check;
  rc = Query(db, "PRAGMA quick_check", [&](sqlite3_stmt* st) {
    if (check.empty()) check = ColumnText(st, 0);
  });
  if (rc != SQLITE_OK) return fail(rc, "quick_check");
  if (check != "ok") return corrupt("quick_check: " + check);

  int objects = 0;
  rc = Query(db, "SELECT count(*) FROM sqlite_schema",
             [&](sqlite3_stmt* st) { objects = sqlite3_column_int(st, 0); });
  if (rc != SQLITE_OK) return fail(rc, "schema");
  if (objects > 0) {
    // A database of something else (or of another layout) is not ours to rewrite.
    bool hasKey = false, hasValue = false, hasType = false;
    rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
      std::string col = ColumnText(st, 1);
      hasKey |= col == "key";
      hasValue |= col == "value";
      hasType |= col == "type";
    });
    if (rc != SQLITE_OK) return fail(rc, "table_info");
    if (!(hasKey && hasValue && hasType)) return corrupt("no prefs(key, value, type) table");
  }

  const bool fresh = objects == 0;
  if (fresh) {
    // A new file gets 1 KiB pages: rows are small, and every write appends one page to the log, so smaller
    // pages make writes and checkpoints cheaper (a page size only takes before the first table exists).
    sqlite3_exec(db, "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
    // An empty store has nothing to lose: it is made without a journal file and without a sync per step
    // (six syncs and a journal deletion, tens of milliseconds of the first start), then synced once below.
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
  }
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "journal_mode");
  if (fresh) {
    // WITHOUT ROWID: the key is the b-tree key, so a write touches one page instead of table + index.
    rc = sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value, type TEXT NOT NULL) WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "create table");
  }

  rc = sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, value, type) VALUES(?1, ?2, ?3)", -1,
                          SQLITE_PREPARE_PERSISTENT, &s.upsert, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &s.remove, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &s.removeAll, nullptr);
  // Rows that cannot be read are copied here (with the time) before anything replaces them.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs_unreadable(key TEXT, value, type TEXT, time INTEGER)",
                      nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO prefs_unreadable(key, value, type, time) "
                            "SELECT key, value, type, ?2 FROM prefs WHERE key = ?1",
                            -1, SQLITE_PREPARE_PERSISTENT, &s.copyAside, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "prepare");
  // The new file, its log and the folder's entries for both reach the disk before the first value is
  // written: what a power loss can take from here on is what synchronous=NORMAL allows, as for any store.
  if (fresh && !SyncNewStore(path)) {
    OpenError e{OpenResult::Failed, std::string("sync: ") + std::strerror(errno)};
    FinalizeAndClose(s);
    return e;
  }
  rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "synchronous");

  s.mirror.clear();
  s.unreadable.clear();
  *skippedRows = 0;
  rc = Query(db, "SELECT key, value, type FROM prefs", [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_NULL) {
      ++*skippedRows;
      return;
    }
    Decoded d = DecodeRow(st);
    const std::string key = ColumnText(st, 0);
    if (!d.note.empty()) notes->push_back("'" + key + "': " + d.note);
    if (!d.ok) {
      s.unreadable.insert(key);
      return;
    }
    s.mirror[key] = std::move(d.value);
  });
  if (rc != SQLITE_OK) {
    s.mirror.clear();
    return fail(rc, "read");
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

// Moves path (and its -wal/-shm/-journal companions) to path.corrupt-<unix seconds>[-n]. Returns the new
// path of the main file, or empty on failure (reason in *err).
std::string MoveAside(const std::string& path, std::string* err, bool* movedCompanions) {
  static constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
  const std::string base = path + ".corrupt-" + std::to_string(Clock::UnixSeconds());
  auto taken = [](const std::string& c) {
    if (PathExists(c)) return true;
    for (const char* suf : kCompanions)
      if (PathExists(c + suf)) return true;
    return false;
  };
  std::string target = base;
  for (int n = 1; taken(target); ++n) target = base + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    *err = std::string("rename: ") + std::strerror(errno);
    return {};
  }
  *movedCompanions = false;
  for (const char* suf : kCompanions) {
    std::string from = path + suf;
    if (PathExists(from) && std::rename(from.c_str(), (target + suf).c_str()) == 0) *movedCompanions = true;
  }
  return target;
}

// ---- writing ----

// Stores the mirror state of `key` in the file: an upsert when present, a delete when absent.
// Returns an empty string on success, the SQLite error otherwise.
std::string WriteKey(Store& s, const std::string& key) {
  if (s.writeProbe) s.writeProbe();
  if (s.unreadable.count(key)) {
    // The row in the file could not be read: keep a copy before it is replaced, so nothing is lost.
    sqlite3_bind_text(s.copyAside, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s.copyAside, 2, Clock::UnixSeconds());
    const int crc = sqlite3_step(s.copyAside);
    sqlite3_reset(s.copyAside);
    sqlite3_clear_bindings(s.copyAside);
    if (crc != SQLITE_DONE) return sqlite3_errmsg(s.db);
    s.unreadable.erase(key);
  }
  auto it = s.mirror.find(key);
  sqlite3_stmt* st = it == s.mirror.end() ? s.remove : s.upsert;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (it != s.mirror.end()) {
    const Value& v = it->second;
    if (const int32_t* i = std::get_if<int32_t>(&v)) {
      sqlite3_bind_int64(st, 2, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      sqlite3_bind_double(st, 2, static_cast<double>(*f));  // float -> double -> float is exact
    } else {
      const std::string& str = std::get<std::string>(v);
      sqlite3_bind_text(st, 2, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    sqlite3_bind_text(st, 3, kTypeNames[v.index()], -1, SQLITE_STATIC);
  }
  int rc = sqlite3_step(st);
  std::string err;
  if (rc != SQLITE_DONE) err = sqlite3_errmsg(s.db);
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return err;
}

void NoteFailure(Store& s, Guard& g, const std::string& what, const std::string& err) {
  if (s.writeFailing) return;  // one line per failure streak
  s.writeFailing = true;
  g.Add(LogLevel::Error, "PlayerPrefs: " + what + " could not be stored in " + s.path + " (" + err +
                             "); the value stays in memory and is retried on the next write");
}

// Runs one statement of SQL; false with the error text in `err` (when given) on failure.
bool ExecSql(Store& s, const char* sql, std::string* err) {
  char* msg = nullptr;
  int rc = sqlite3_exec(s.db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  if (err) *err = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return false;
}

// One commit reached the file, writing `keys` (debug log: the crash test picks its kill points from it).
void Committed(Store& s, Guard& g, const std::vector<std::string>& keys) {
  ++s.commits;
  if (Log::DebugEnabled()) {
    std::string names;
    for (const std::string& k : keys) names += (names.empty() ? "" : " ") + k;
    g.Add(LogLevel::Debug, "PlayerPrefs: commit " + std::to_string(s.commits) + ": " + names);
  }
  if (!s.killKey.empty() && std::find(keys.begin(), keys.end(), s.killKey) != keys.end()) ++s.killKeySeen;
  if (s.killAfter > 0 && (s.killKey.empty() ? s.commits : s.killKeySeen) == s.killAfter) {
    // As a phone kills an app: nothing after this commit runs, no destructor, no flush.
    std::raise(SIGKILL);
  }
}

// Retries the delayed keys as one commit (they may be the writes of one failed transaction, which must
// land together); on a failure every one of them stays delayed.
void FlushPending(Store& s, Guard& g) {
  if (s.pending.empty()) return;
  size_t count = s.pending.size();
  // Inside an open transaction the outer commit already makes them one.
  const bool own = sqlite3_get_autocommit(s.db) != 0;
  std::string err;
  if (own && !ExecSql(s, "BEGIN IMMEDIATE", &err)) {
    NoteFailure(s, g, "delayed values", err);
    return;
  }
  // In key order, not the set's: the rows' order in the file is then the same on every machine.
  std::vector<std::string> keys(s.pending.begin(), s.pending.end());
  std::sort(keys.begin(), keys.end());
  for (const std::string& key : keys) {
    err = WriteKey(s, key);
    if (!err.empty()) {
      NoteFailure(s, g, "key '" + key + "'", err);
      if (own) ExecSql(s, "ROLLBACK", nullptr);
      return;
    }
  }
  if (own) {
    if (s.writeProbe) s.writeProbe();
    if (!ExecSql(s, "COMMIT", &err)) {
      NoteFailure(s, g, "delayed values", err);
      ExecSql(s, "ROLLBACK", nullptr);
      return;
    }
    Committed(s, g, std::vector<std::string>(s.pending.begin(), s.pending.end()));
  }
  s.pending.clear();
  if (s.writeFailing) {
    s.writeFailing = false;
    g.Add(LogLevel::Info, "PlayerPrefs: writes to " + s.path + " work again; " + std::to_string(count) +
                              " delayed value(s) stored");
  }
}

void Persist(Store& s, Guard& g, const std::string& key) {
  if (!s.db) {
    if (s.fileLost) {
      s.pending.insert(key);  // written to the file once it opens
      return;
    }
    if (!s.open && !s.warnedClosedWrite) {
      s.warnedClosedWrite = true;
      g.Add(LogLevel::Warn, "PlayerPrefs: write of '" + key + "' before Open; it is kept in memory only");
    }
    return;
  }
  if (s.txOpen) s.txKeys.push_back(key);
  if (!s.pending.empty()) {
    s.pending.insert(key);
    FlushPending(s, g);
    return;
  }
  std::string err = WriteKey(s, key);
  if (err.empty()) {
    if (!s.txOpen) Committed(s, g, {key});
    return;
  }
  if (s.txOpen) s.txFailed = true;
  s.pending.insert(key);
  NoteFailure(s, g, "key '" + key + "'", err);
}

void Set(const std::string& key, Value v) {
  std::lock_guard<std::recursive_mutex> tx(S().txMu);
  Guard g;
  Store& s = S();
  auto it = s.mirror.find(key);
  if (it != s.mirror.end()) {
    // Rewriting the same value costs nothing: the file already has it (unless it is still pending).
    if (SameValue(it->second, v) && (s.pending.empty() || !s.pending.count(key))) return;
    if (s.db && it->second.index() != v.index() && !Readable(it->second, v.index()))
      s.unreadable.insert(key);  // a value of another type that does not read as the new one: kept aside
    it->second = std::move(v);
  } else {
    s.mirror.emplace(key, std::move(v));
  }
  Persist(s, g, key);
}

constexpr const char* TypeName(const int32_t*) { return "int"; }
constexpr const char* TypeName(const float*) { return "float"; }
constexpr const char* TypeName(const std::string*) { return "string"; }

template <typename T>
T Get(const std::string& key, const T& dft) {
  Store& s = S();
  std::unique_lock<std::mutex> lock(s.mu);
  auto it = s.mirror.find(key);
  if (it == s.mirror.end()) return dft;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  T out{};
  bool clamped = false;
  const bool ok = Convert(it->second, &out, &clamped);
  if (ok && !clamped) return out;
  if (!s.warnedRead.insert(key).second) return ok ? out : dft;
  std::string stored;
  bool unused = false;
  Convert(it->second, &stored, &unused);
  std::string line = "PlayerPrefs: '" + key + "' holds the " + kTypeNames[it->second.index()] + " '" + stored + "'";
  if (ok) {
    std::string shown;
    Convert(Value(out), &shown, &unused);
    line += ", past the range of a " + std::string(TypeName(&out)) + "; read as " + shown;
  } else {
    line += ", not a " + std::string(TypeName(&out)) + "; read as the default";
  }
  lock.unlock();
  Log::Warn(line);
  return ok ? out : dft;
}

void CloseLocked(Store& s, Guard& g) {
  if (s.db) {
    FlushPending(s, g);
    if (!s.pending.empty())
      g.Add(LogLevel::Error, "PlayerPrefs: closing " + s.path + " with " + std::to_string(s.pending.size()) +
                                 " value(s) that could not be stored; they are lost");
  }
  FinalizeAndClose(s);
  s.mirror.clear();
  s.pending.clear();
  s.unreadable.clear();
  s.warnedRead.clear();
  s.writeFailing = false;
  s.warnedClosedWrite = false;
  s.fileLost = false;
  s.open = false;
  s.path.clear();
}

}  // namespace

std::string PlayerPrefs::Open(const std::string& path) {
  Guard g;
  Store& s = S();
  CloseLocked(s, g);
  s.path = path;
  s.commits = 0;  // counted per opened store (a second game in one process counts its own)

  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::string movedTo;
  size_t skipped = 0;
  std::vector<std::string> notes;
  OpenError e = TryOpen(s, path, &skipped, &notes);
  if (e.result == OpenResult::Corrupt) {
    std::string err;
    bool companions = false;
    movedTo = MoveAside(path, &err, &companions);
    if (movedTo.empty()) {
      e = {OpenResult::Failed, e.reason + "; could not move it aside: " + err};
    } else {
      g.Add(LogLevel::Warn, "PlayerPrefs: " + path + " is not a usable preference store (" + e.reason +
                                "); moved it to " + movedTo + (companions ? " (with its -wal/-shm files)" : "") +
                                " and started a fresh store");
      notes.clear();
      e = TryOpen(s, path, &skipped, &notes);
    }
  }
  if (e.result != OpenResult::Ok) {
    g.Add(LogLevel::Error, "PlayerPrefs: cannot open " + path + " (" + e.reason +
                               "); preferences are kept in memory until it can be opened");
    s.fileLost = true;
  } else {
    if (skipped > 0)
      g.Add(LogLevel::Warn, "PlayerPrefs: " + std::to_string(skipped) + " row(s) of " + path +
                                " have no key; they stay in the file but are not loaded");
    // One line per damaged value (a few at most, then a count): what was found and how it reads.
    constexpr size_t kShown = 20;
    for (size_t i = 0; i < notes.size() && i < kShown; ++i)
      g.Add(LogLevel::Warn, "PlayerPrefs: " + path + ": " + notes[i] +
                                (notes[i].find("read as") == std::string::npos
                                     ? "; it reads as the default, and the row is copied to prefs_unreadable "
                                       "before anything replaces it"
                                     : ""));
    if (notes.size() > kShown)
      g.Add(LogLevel::Warn, "PlayerPrefs: " + path + ": " + std::to_string(notes.size() - kShown) +
                                " more damaged value(s)");
  }
  s.open = true;
  return movedTo;
}

void PlayerPrefs::OpenInMemory() {
  Guard g;
  Store& s = S();
  CloseLocked(s, g);
  s.path = ":memory:";
  s.open = true;
}

void PlayerPrefs::Close() {
  Guard g;
  CloseLocked(S(), g);
}

bool PlayerPrefs::IsOpen() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().open;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().mirror.count(key) != 0;
}

int32_t PlayerPrefs::GetInt(const std::string& key, int32_t dft) { return Get<int32_t>(key, dft); }
float PlayerPrefs::GetFloat(const std::string& key, float dft) { return Get<float>(key, dft); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& dft) {
  return Get<std::string>(key, dft);
}

void PlayerPrefs::SetInt(const std::string& key, int32_t value) { Set(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  if (!std::isfinite(value)) {
    // A NaN or infinity is always a fault upstream; storing it would make every later sum of it one too.
    Log::Error("PlayerPrefs: refused to store " + FloatText(value) + " under '" + key + "'; it keeps its value");
    return;
  }
  Set(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void PlayerPrefs::DeleteKey(const std::string& key) {
  std::lock_guard<std::recursive_mutex> tx(S().txMu);
  Guard g;
  Store& s = S();
  // While the file is unavailable a delete is kept even for a key this session never saw: the file may
  // hold it.
  if (s.mirror.erase(key) == 0 && !s.fileLost && (s.pending.empty() || !s.pending.count(key))) return;
  Persist(s, g, key);
}

void PlayerPrefs::DeleteAll() {
  std::lock_guard<std::recursive_mutex> tx(S().txMu);
  Guard g;
  Store& s = S();
  if (!s.db) {
    if (s.fileLost)
      for (auto& kv : s.mirror) s.pending.insert(kv.first);  // deleted from the file once it opens
    s.mirror.clear();
    return;
  }
  // Rows that could not be read are kept aside first, as any replacement of them is.
  for (auto it = s.unreadable.begin(); it != s.unreadable.end();) {
    sqlite3_bind_text(s.copyAside, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
    sqlite3_bind_int64(s.copyAside, 2, Clock::UnixSeconds());
    const int crc = sqlite3_step(s.copyAside);
    sqlite3_reset(s.copyAside);
    sqlite3_clear_bindings(s.copyAside);
    if (crc != SQLITE_DONE) {
      NoteFailure(s, g, "DeleteAll", sqlite3_errmsg(s.db));
      return;
    }
    it = s.unreadable.erase(it);
  }
  std::vector<std::string> keys;
  keys.reserve(s.mirror.size());
  for (auto& kv : s.mirror) keys.push_back(kv.first);
  s.mirror.clear();
  int rc = sqlite3_step(s.removeAll);
  sqlite3_reset(s.removeAll);
  if (rc == SQLITE_DONE) {
    s.pending.clear();
    if (s.writeFailing) {
      s.writeFailing = false;
      g.Add(LogLevel::Info, "PlayerPrefs: writes to " + s.path + " work again");
    }
    return;
  }
  // Every key that was there must now be deleted from the file.
  for (auto& k : keys) s.pending.insert(std::move(k));
  NoteFailure(s, g, "DeleteAll", sqlite3_errmsg(s.db));
}

namespace {

void BeginTransaction(Store& s, Guard& g) {
  s.txKeys.clear();
  s.txFailed = false;
  s.txOpen = false;
  if (!s.db) return;
  // Delayed keys go in first; while the file still refuses them, this commit could only be partial, so it
  // is refused as a whole and its keys wait with the others.
  FlushPending(s, g);
  if (!s.pending.empty()) {
    s.txFailed = true;
    return;
  }
  std::string err;
  if (s.txDurability == Durability::PowerLoss) ExecSql(s, "PRAGMA synchronous=FULL", nullptr);
  if (!ExecSql(s, "BEGIN IMMEDIATE", &err)) {
    NoteFailure(s, g, "a transaction", err);
    s.txFailed = true;
    return;
  }
  s.txOpen = true;
}

bool EndTransaction(Store& s, Guard& g) {
  if (!s.db) return true;  // in memory: nothing to commit
  bool ok = s.txOpen && !s.txFailed;
  if (s.txOpen) {
    std::string err;
    if (ok && s.writeProbe) s.writeProbe();
    if (ok && !ExecSql(s, "COMMIT", &err)) {
      ok = false;
      NoteFailure(s, g, "a transaction", err);
    }
    if (!ok) ExecSql(s, "ROLLBACK", nullptr);
  }
  const bool committed = ok && s.txOpen;
  s.txOpen = false;
  if (s.txDurability == Durability::PowerLoss) ExecSql(s, "PRAGMA synchronous=NORMAL", nullptr);
  if (committed) Committed(s, g, s.txKeys);
  // A rolled-back commit leaves every key it wrote for the retry of the next write.
  if (!ok)
    for (auto& k : s.txKeys) s.pending.insert(k);
  s.txKeys.clear();
  s.txFailed = false;
  return ok;
}

}  // namespace

bool PlayerPrefs::Transaction(const std::function<void()>& writes, Durability d) {
  Store& s = S();
  std::lock_guard<std::recursive_mutex> tx(s.txMu);
  if (s.txDepth > 0) {  // nested: joins the outer commit
    if (d == Durability::PowerLoss) s.txDurability = d;
    ++s.txDepth;
    try {
      if (writes) writes();
    } catch (...) {
      --s.txDepth;
      throw;
    }
    --s.txDepth;
    return true;
  }
  {
    Guard g;
    s.txDurability = d;
    BeginTransaction(s, g);
  }
  s.txDepth = 1;
  try {
    if (writes) writes();
  } catch (...) {
    // A throwing action is a programmer error; what it wrote still reaches the file in one commit.
    s.txDepth = 0;
    Guard g;
    EndTransaction(s, g);
    throw;
  }
  s.txDepth = 0;
  Guard g;
  return EndTransaction(s, g);
}

bool PlayerPrefs::FileUnavailable() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().fileLost;
}

bool PlayerPrefs::RetryOpen() {
  std::lock_guard<std::recursive_mutex> tx(S().txMu);
  Guard g;
  Store& s = S();
  if (!s.fileLost) return false;
  // The file's rows come in, then every value of this session goes over them (they are newer).
  std::unordered_map<std::string, Value> session = std::move(s.mirror);
  std::unordered_set<std::string> written = std::move(s.pending);
  s.mirror.clear();
  s.pending.clear();
  size_t skipped = 0;
  std::vector<std::string> notes;
  OpenError e = TryOpen(s, s.path, &skipped, &notes);
  if (e.result != OpenResult::Ok) {
    s.mirror = std::move(session);
    s.pending = std::move(written);
    return false;
  }
  s.fileLost = false;
  for (const std::string& key : written) {
    auto it = session.find(key);
    if (it == session.end()) s.mirror.erase(key);
    else s.mirror[key] = it->second;
  }
  s.pending = std::move(written);
  FlushPending(s, g);
  g.Add(LogLevel::Info, "PlayerPrefs: " + s.path + " opened at last; " + std::to_string(s.pending.empty() ? 0 : s.pending.size()) +
                            " value(s) still waiting to be stored");
  return true;
}

uint64_t PlayerPrefs::Digest() {
  std::lock_guard<std::mutex> lock(S().mu);
  std::vector<const std::pair<const std::string, Value>*> rows;
  rows.reserve(S().mirror.size());
  for (const auto& kv : S().mirror) rows.push_back(&kv);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->first < b->first; });
  // FNV-1a over key, type and value bytes, with the lengths, so no two stores digest alike by accident.
  uint64_t h = 1469598103934665603ULL;
  auto feed = [&h](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
  };
  for (const auto* kv : rows) {
    const uint64_t n = kv->first.size();
    feed(&n, sizeof n);
    feed(kv->first.data(), n);
    const auto type = static_cast<uint8_t>(kv->second.index());
    feed(&type, 1);
    if (const auto* i = std::get_if<int32_t>(&kv->second)) feed(i, sizeof *i);
    else if (const auto* f = std::get_if<float>(&kv->second)) feed(f, sizeof *f);
    else {
      const std::string& t = std::get<std::string>(kv->second);
      const uint64_t tn = t.size();
      feed(&tn, sizeof tn);
      feed(t.data(), tn);
    }
  }
  return h;
}

std::vector<PlayerPrefs::Row> PlayerPrefs::Snapshot() {
  std::vector<Row> rows;
  {
    std::lock_guard<std::mutex> lock(S().mu);
    rows.reserve(S().mirror.size());
    for (const auto& [key, v] : S().mirror) {
      if (const auto* i = std::get_if<int32_t>(&v)) {
        rows.push_back({key, 'i', std::to_string(*i)});
      } else if (const auto* f = std::get_if<float>(&v)) {
        char b[32];
        std::snprintf(b, sizeof b, "%.9g", static_cast<double>(*f));
        rows.push_back({key, 'f', b});
      } else {
        rows.push_back({key, 's', std::get<std::string>(v)});
      }
    }
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  return rows;
}

std::vector<std::string> PlayerPrefs::UnsavedKeys() {
  std::lock_guard<std::mutex> lock(S().mu);
  std::vector<std::string> keys(S().pending.begin(), S().pending.end());
  std::sort(keys.begin(), keys.end());
  return keys;
}

void PlayerPrefs::SetWriteProbeForTests(std::function<void()> probe) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().writeProbe = std::move(probe);
}

void PlayerPrefs::Save() {
  Guard g;
  Store& s = S();
  if (!s.db) return;
  FlushPending(s, g);
  int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY)
    g.Add(LogLevel::Warn, "PlayerPrefs: checkpoint of " + s.path + " failed (" + sqlite3_errmsg(s.db) + ")");
}

int64_t PlayerPrefs::Commits() {
  std::lock_guard<std::mutex> lock(S().mu);
  return S().commits;
}

void PlayerPrefs::KillAfterCommit(int64_t n, const std::string& withKey) {
  std::lock_guard<std::mutex> lock(S().mu);
  S().killAfter = n;
  S().killKey = withKey;
  S().killKeySeen = 0;
}

}  // namespace engine

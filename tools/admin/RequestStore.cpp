#include "admin/RequestStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

namespace admin {

namespace {
// A refused request's path as stored: at most kMaxStoredPath bytes, printable ASCII only.
std::string BoundedPath(const std::string& path) {
  std::string out;
  for (unsigned char c : path.substr(0, RequestStore::kMaxStoredPath)) out += (c >= 32 && c < 127) ? char(c) : '?';
  if (path.size() > RequestStore::kMaxStoredPath) out += "...";
  return out;
}
}  // namespace

bool RequestStore::Open(const std::string& path, std::string* error, int64_t maxRefused) {
  maxRefused_ = maxRefused;
  // Created owner-only before SQLite sees it: SQLite gives its -wal and -shm files the same mode.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create the file";
    return false;
  }
  ::close(fd);
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open";
    return false;
  }
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS requests ("
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
      "  path TEXT NOT NULL,"
      "  params TEXT NOT NULL,"
      "  signed_names TEXT NOT NULL,"
      "  signature_ok INTEGER NOT NULL,"
      "  received_at INTEGER NOT NULL,"
      "  body_size INTEGER NOT NULL DEFAULT 0,"
      "  refusal TEXT NOT NULL DEFAULT '');"
      "CREATE TABLE IF NOT EXISTS settings (user_id TEXT PRIMARY KEY, content TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS nonces ("
      "  user TEXT NOT NULL, nonce TEXT NOT NULL, signature TEXT NOT NULL, status INTEGER NOT NULL,"
      "  answer TEXT NOT NULL, timestamp INTEGER NOT NULL, replays INTEGER NOT NULL DEFAULT 0,"
      "  PRIMARY KEY (user, nonce));";
  char* msg = nullptr;
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
    if (error) *error = msg ? msg : "schema failed";
    sqlite3_free(msg);
    return false;
  }
  // A file from an older build lacks the two newer columns; adding them fails harmlessly when present.
  sqlite3_exec(db_, "ALTER TABLE requests ADD COLUMN body_size INTEGER NOT NULL DEFAULT 0", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "ALTER TABLE requests ADD COLUMN refusal TEXT NOT NULL DEFAULT ''", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "CREATE INDEX IF NOT EXISTS refused_rows ON requests(id) WHERE refusal != ''", nullptr, nullptr,
               nullptr);
  sqlite3_busy_timeout(db_, 2000);  // tests read the file while the server writes
  return true;
}

RequestStore::~RequestStore() {
  // sqlite3_close refuses while statements are open, which is why every method finalizes its own
  // before returning.
  if (db_) sqlite3_close(db_);
}

namespace {
// The caller must hold mu_. If the prepare fails, st stays null, the binds and the step return an
// error, and the message below is printed; finalizing null does nothing.
void Insert(sqlite3* db, const std::string& path, const std::string& params, const std::string& names, bool ok,
            int64_t ms, uint64_t size, const std::string& refusal) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO requests(path, params, signed_names, signature_ok, received_at, body_size, refusal) "
                     "VALUES(?,?,?,?,?,?,?)",
                     -1, &st, nullptr);
  // Length -1 reads up to the first NUL, and SQLITE_TRANSIENT makes SQLite copy the text during
  // the call.
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, params.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, names.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 4, ok ? 1 : 0);
  sqlite3_bind_int64(st, 5, ms);
  sqlite3_bind_int64(st, 6, static_cast<sqlite3_int64>(size));
  sqlite3_bind_text(st, 7, refusal.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "vostrel-admin: cannot record request: %s\n", sqlite3_errmsg(db));
  sqlite3_finalize(st);
}
}  // namespace

void RequestStore::Record(const std::string& path, const std::string& paramsJson, const std::string& signedNames,
                          bool signatureOk, int64_t receivedAtMs, uint64_t bodySize) {
  std::lock_guard<std::mutex> lock(mu_);
  Insert(db_, path, paramsJson, signedNames, signatureOk, receivedAtMs, bodySize, "");
}

void RequestStore::RecordRefused(const std::string& path, uint64_t bodySize, const std::string& refusal,
                                 int64_t receivedAtMs) {
  std::lock_guard<std::mutex> lock(mu_);
  Insert(db_, BoundedPath(path), "{}", "", false, receivedAtMs, bodySize, refusal.substr(0, 120));
  // A rotation: the newest maxRefused_ refused rows stay.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_,
                     "DELETE FROM requests WHERE refusal != '' AND id <= "
                     "(SELECT id FROM requests WHERE refusal != '' ORDER BY id DESC LIMIT 1 OFFSET ?)",
                     -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, maxRefused_);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

void RequestStore::SaveSetting(const std::string& userId, const std::string& content) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  // user_id is the primary key, so a second save for the same user replaces the first.
  sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings(user_id, content) VALUES(?,?)", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, content.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

std::optional<std::string> RequestStore::GetSetting(const std::string& userId) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_, "SELECT content FROM settings WHERE user_id = ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
  std::optional<std::string> out;
  // The column text belongs to the statement, so it is copied into `out` before the finalize. A
  // saved empty string comes back as "", and only a missing row gives nullopt.
  if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

std::optional<RequestStore::FirstAnswer> RequestStore::FindNonce(const std::string& user, const std::string& nonce) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  // (user, nonce) is the primary key, so there is at most one row. Comparing the signature, to
  // tell a retry from a different form, is left to the caller.
  sqlite3_prepare_v2(db_, "SELECT signature, status, answer FROM nonces WHERE user = ? AND nonce = ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, nonce.c_str(), -1, SQLITE_TRANSIENT);
  std::optional<FirstAnswer> out;
  if (sqlite3_step(st) == SQLITE_ROW) {
    FirstAnswer a;
    a.signature = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    a.status = sqlite3_column_int(st, 1);
    a.body = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    out = std::move(a);
  }
  sqlite3_finalize(st);
  return out;
}

void RequestStore::RememberNonce(const std::string& user, const std::string& nonce, const FirstAnswer& answer,
                                 int64_t timestamp, int64_t pruneBefore) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  // Pruning goes by the form's own timestamp, in seconds. The server passes now minus twice its
  // window, 172800 seconds back by default, so a row removed here belongs to a form the time check
  // would already refuse.
  sqlite3_prepare_v2(db_, "DELETE FROM nonces WHERE timestamp < ?", -1, &st, nullptr);
  sqlite3_bind_int64(st, 1, pruneBefore);
  sqlite3_step(st);
  sqlite3_finalize(st);
  sqlite3_prepare_v2(db_,
                     "INSERT OR REPLACE INTO nonces(user, nonce, signature, status, answer, timestamp) VALUES(?,?,?,?,?,?)",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, nonce.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, answer.signature.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 4, answer.status);
  sqlite3_bind_text(st, 5, answer.body.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(st, 6, timestamp);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

void RequestStore::CountReplay(const std::string& user, const std::string& nonce) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  // The addition happens inside SQLite, so no value is read back first; with no matching row
  // nothing changes.
  sqlite3_prepare_v2(db_, "UPDATE nonces SET replays = replays + 1 WHERE user = ? AND nonce = ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, nonce.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

}  // namespace admin

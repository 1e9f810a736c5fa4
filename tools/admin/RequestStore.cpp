#include "admin/RequestStore.h"

#include <sqlite3.h>

#include <cstdio>

namespace admin {

bool RequestStore::Open(const std::string& path, std::string* error) {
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
      "  received_at INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS settings (user_id TEXT PRIMARY KEY, content TEXT NOT NULL);";
  char* msg = nullptr;
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &msg) != SQLITE_OK) {
    if (error) *error = msg ? msg : "schema failed";
    sqlite3_free(msg);
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);  // tests read the file while the server writes
  return true;
}

RequestStore::~RequestStore() {
  if (db_) sqlite3_close(db_);
}

void RequestStore::Record(const std::string& path, const std::string& paramsJson, const std::string& signedNames,
                          bool signatureOk, int64_t receivedAtMs) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_,
                     "INSERT INTO requests(path, params, signed_names, signature_ok, received_at) "
                     "VALUES(?,?,?,?,?)",
                     -1, &st, nullptr);
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, paramsJson.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, signedNames.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 4, signatureOk ? 1 : 0);
  sqlite3_bind_int64(st, 5, receivedAtMs);
  if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "vostrel-admin: cannot record request: %s\n", sqlite3_errmsg(db_));
  sqlite3_finalize(st);
}

void RequestStore::SaveSetting(const std::string& userId, const std::string& content) {
  std::lock_guard<std::mutex> lock(mu_);
  sqlite3_stmt* st = nullptr;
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
  if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  return out;
}

}  // namespace admin

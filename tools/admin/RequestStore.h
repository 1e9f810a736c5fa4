// RequestStore: the reference backend's SQLite file.
//
// Table `requests`: one row per POST received —
//   id, path ("api/login"), params (the form as a JSON object, fields in arrival order),
//   signed_names (the names the signature covers, comma-separated, in signing order),
//   signature_ok (0 or 1), received_at (Unix time in milliseconds).
// Table `settings`: the last content saved per user_id ("api/save_setting", read by "api/get_setting").
// Safe to call from the server's worker threads (one connection behind a mutex).
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace admin {

class RequestStore {
 public:
  // Opens or creates the file; false with `error` set when it cannot.
  bool Open(const std::string& path, std::string* error);
  ~RequestStore();

  void Record(const std::string& path, const std::string& paramsJson, const std::string& signedNames,
              bool signatureOk, int64_t receivedAtMs);
  void SaveSetting(const std::string& userId, const std::string& content);
  std::optional<std::string> GetSetting(const std::string& userId);

 private:
  std::mutex mu_;
  sqlite3* db_ = nullptr;
};

}  // namespace admin

// RequestStore: the reference backend's SQLite file (created 0600, like its -wal and -shm companions).
//
// Table `requests`: one row per POST received —
//   id, path ("api/login"), params (the form as a JSON object, fields in arrival order),
//   signed_names (the names the signature covers, comma-separated, in signing order),
//   signature_ok (0 or 1), received_at (Unix time in milliseconds), body_size (bytes),
//   refusal (empty for an accepted request, else why it was refused).
//   A refused request (unknown path, too large, malformed, unsigned, outside the time window, reused
//   nonce) is a bounded row: its path cut to kMaxStoredPath printable bytes, its size and time, the
//   reason; params "{}", signed_names "" — never its body. Only the newest `maxRefused` such rows are
//   kept (older ones are deleted as new ones come), so refused requests cannot grow the file.
// Table `settings`: the last content saved per user_id ("api/save_setting", read by "api/get_setting").
// Table `nonces`: the first answer per (user, nonce) of accepted requests, for answering the game's
//   retries of an identical form; `replays` counts them. Rows older than twice the window are pruned.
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
  static constexpr size_t kMaxStoredPath = 64;

  // Opens or creates the file; false with `error` set when it cannot.
  bool Open(const std::string& path, std::string* error, int64_t maxRefused = 1000);
  ~RequestStore();

  void Record(const std::string& path, const std::string& paramsJson, const std::string& signedNames,
              bool signatureOk, int64_t receivedAtMs, uint64_t bodySize);
  void RecordRefused(const std::string& path, uint64_t bodySize, const std::string& refusal, int64_t receivedAtMs);
  void SaveSetting(const std::string& userId, const std::string& content);
  std::optional<std::string> GetSetting(const std::string& userId);

  struct FirstAnswer {
    std::string signature;
    int status = 200;
    std::string body;
  };
  std::optional<FirstAnswer> FindNonce(const std::string& user, const std::string& nonce);
  void RememberNonce(const std::string& user, const std::string& nonce, const FirstAnswer& answer,
                     int64_t timestamp, int64_t pruneBefore);
  void CountReplay(const std::string& user, const std::string& nonce);

 private:
  std::mutex mu_;
  sqlite3* db_ = nullptr;
  int64_t maxRefused_ = 1000;
};

}  // namespace admin

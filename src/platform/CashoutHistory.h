// CashoutHistory: the cash-out SDK stand-in's own record of cash-outs, one JSON object per line in
// DATA_DIR/cashout_history.jsonl, as the real SDK keeps its history on its payout service.
//
// Each step of a cash-out appends a line (debited, paid, refunding, refunded, refund_refused, refused); Entries()
// folds them to the last state of each transaction in the order the transactions began. Account numbers
// are kept masked. Written by the stand-in on the main thread; read by its history screen and tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CashoutHistoryEntry {
  std::string trans_id;
  int sdk_id = 0;
  int rupiah = 0;
  int64_t tokens = 0;
  std::string account;  // masked ("0812****7890")
  std::string status;   // the last step: debited, paid, refunded, refund_refused, refused
  int64_t time = 0;     // Unix seconds (engine clock) of the last step
};

class CashoutHistory {
 public:
  explicit CashoutHistory(std::string path) : path_(std::move(path)) {}
  // Appends one step; false (logged) when the file cannot be written.
  bool Append(const CashoutHistoryEntry& e) const;
  // Every transaction with its last step; damaged lines are skipped with one log line each.
  std::vector<CashoutHistoryEntry> Entries() const;
  const std::string& path() const { return path_; }
  // "081234567890" -> "0812****7890"; shorter numbers keep only their last two digits.
  static std::string Mask(const std::string& account);

 private:
  std::string path_;
};

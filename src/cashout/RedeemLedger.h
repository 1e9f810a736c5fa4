// RedeemLedger: the game's record of every debit and refund the cash-out SDK asked for, by the SDK's
// transaction id, kept in the store in the same transaction as the balance change (durable through a
// power cut). It makes the handler's money moves safe against a repeating or misbehaving SDK:
//
// - amounts that are NaN, infinite, zero or negative are refused; tokens are truncated to whole tokens
//   (a debit is refused when the amount exceeds the balance), cash ("coin") is moved in whole cents;
// - a transaction id seen before returns its first answer and changes nothing;
// - a refund is accepted only for a debited id, once, in its currency, up to the debited amount.
//
// Refused calls change nothing (a debit refused for want of balance is recorded, so its replay answers
// the same). Each entry is the key "redeem_ledger_" + id. Called by AndroidRedeem's handler on the main
// thread. The balances move through the Wallet ("cashout:" + id; a refund is a Refund, never earnings),
// in the same commit as the entry; the rules need no scene (tests, fuzzing).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class RedeemLedger {
 public:
  struct Entry {
    std::string currency;  // "token" or "coin"
    int64_t units = 0;     // tokens, or cents of cash
    bool paid = false;     // the debit was made (false: refused for want of balance)
    int64_t returned = 0;  // units refunded (0: none yet)
  };

  // handlerPay: true when debited now or by the first call with this id.
  static bool Pay(const std::string& transId, const std::string& currency, double amount);
  // handlerReturn: true when refunded now or by the first refund with this id.
  static bool Return(const std::string& transId, const std::string& currency, double amount);

  // The entry of `transId` (none when unknown or unreadable).
  static std::optional<Entry> Find(const std::string& transId);
  // 1 to 64 characters of letters, digits, '-', '_', '.' and ':'.
  static bool ValidTransId(const std::string& transId);
  // Whole units of `amount` in `currency`: truncated tokens, or rounded cents; none when the amount is
  // not a finite positive value of at least one unit and at most 2^31-1 units, or the currency unknown.
  static std::optional<int64_t> Units(const std::string& currency, double amount);

  static constexpr const char* kKeyPrefix = "redeem_ledger_";
};

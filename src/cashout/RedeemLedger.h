// RedeemLedger: the game's record of every debit and refund the cash-out SDK asked for, by the SDK's
// transaction id, kept in the store in the same transaction as the balance change (durable through a
// power cut). It makes the handler's money moves safe against a repeating or misbehaving SDK:
//
// - amounts that are NaN, infinite, zero or negative are refused; tokens are truncated to whole tokens
//   (a debit is refused when the amount exceeds the balance), cash ("coin") is moved in whole cents
//   and an amount with a fraction of a cent is refused;
// - a transaction id seen before returns its first answer and changes nothing;
// - a refund is accepted only for a debited id, once, in its currency, up to the debited amount.
//
// Refused calls change nothing (a debit refused for want of balance is recorded, so its replay answers
// the same). Each entry is the key "redeem_ledger_" + id. Called by AndroidRedeem's handler on the main
// thread; the balances move only through the Wallet (source "cashout:" + id; a refund is a Refund
// credit), so the rules run without a scene (tests, fuzzing).
//
// A cash-out is a saga that always ends. Its debit commits together with a pending cash-out record
// ("redeem_pending_" + id: tier, allowance key, currency, units, time; listed in "redeem_pending_ids")
// and the tier's allowance marked used. It ends in one of two ways, each one commit that drops the record:
// paid (SettlePaid: the cash-out counted) or refunded (the SDK's Return, or SettleRefund when the SDK
// says the payout did not happen: the balance and the tier's allowance given back). A refund is the
// debit's own money coming back, never earnings.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/GameContext.h"

// The cash-out open on the SDK's screens (a slot of the game context).
struct RedeemLedgerOpen {
  int tier = 0;
  int sdkId = 0;
};

class RedeemLedger {
 public:
  struct Entry {
    std::string currency;  // "token" or "coin"
    int64_t units = 0;     // tokens, or cents of cash
    bool paid = false;     // the debit was made (false: refused for want of balance)
    int64_t returned = 0;  // units refunded (0: none yet)
  };

  // A cash-out not yet settled.
  struct Pending {
    std::string transId;
    int tier = 0;              // the cash-out's tier (0: a debit with no tier of the game open)
    std::string allowanceKey;  // the tier's allowance the debit used ("" with no tier)
    std::string currency;
    int64_t units = 0;
    int64_t time = 0;          // Unix seconds of the debit
  };

  // handlerPay: true when debited now or by the first call with this id. `tier` is the tier whose
  // cash-out is open (0: none), `allowanceKey` the key of its allowance, marked used in the same commit.
  static bool Pay(const std::string& transId, const std::string& currency, double amount,
                  int tier = 0, const std::string& allowanceKey = "");
  // handlerReturn: true when refunded now or by the first refund with this id (a repeat must ask for
  // the same amount). A full refund gives back the tier's allowance; any refund settles the cash-out.
  static bool Return(const std::string& transId, const std::string& currency, double amount);

  // The cash-out started on the SDK's screens and not yet closed: its tier and the SDK's product id
  // (0: none). Set and cleared by the bridge (AndroidRedeem); kept here with the saga's other steps so
  // the rules can tell a busy cash-out without calling up into the bridge.
  // (the game context's RedeemLedgerOpen: none open in a new game)
  static constexpr GameContextField<RedeemLedgerOpen, &RedeemLedgerOpen::tier> openTier{};
  static constexpr GameContextField<RedeemLedgerOpen, &RedeemLedgerOpen::sdkId> openSdkId{};
  // A cash-out is open on the SDK's screens or waits for its settlement: no other one may start.
  static bool Busy();

  // Every pending cash-out, in the order of their debits.
  static std::vector<Pending> PendingCashouts();
  static std::optional<Pending> FindPending(const std::string& transId);
  // The SDK paid `transId` out: the record goes and `counted` (the cash-out's bookkeeping, writes only)
  // runs in the same commit. False when nothing is pending under that id or the commit failed.
  static bool SettlePaid(const std::string& transId, const std::function<void(int tier)>& counted);
  // The SDK says `transId` was not paid out and not refunded to us: the whole debit comes back and the
  // tier's allowance is given back, in one commit. False when nothing is pending or the commit failed.
  static bool SettleRefund(const std::string& transId);

  // The entry of `transId` (none when unknown or unreadable).
  static std::optional<Entry> Find(const std::string& transId);
  // 1 to 64 characters of letters, digits, '-', '_', '.' and ':'.
  static bool ValidTransId(const std::string& transId);
  // Whole units of `amount` in `currency`: truncated tokens, or rounded cents; none when the amount is
  // not a finite positive value of at least one unit and at most 2^31-1 units, or the currency unknown.
  static std::optional<int64_t> Units(const std::string& currency, double amount);

  static constexpr const char* kKeyPrefix = "redeem_ledger_";
  static constexpr const char* kPendingPrefix = "redeem_pending_";
  static constexpr const char* kPendingIds = "redeem_pending_ids";
  // Decoders for the store check (nullopt: damaged).
  static std::optional<Entry> DecodeEntry(const std::string& value);
  static std::optional<Pending> DecodePending(const std::string& transId, const std::string& value);
};

// Wallet: the one owner of the player's balances — gold (the cash-out SDK's "token"), cash (its "coin"),
// fragments and energy. Nothing else writes a balance key or a lifetime total.
//
// Every change is a movement: Credit or Debit of one currency, with its source ("level_box", "wheel",
// "online_box", "cashout:<trans_id>" …) for the log. The rules live here once:
//
//   rounding   gold: whole tokens, an amount with a fraction goes to the nearest token, halves to even
//                    (so a float product like 2999.9998 is 3000, never 2999);
//              cash: whole thousandths, nearest, halves to even — the precision "Player_Money" is read
//                    with; the store keeps the float it always kept (thousandths / 1000);
//              fragments, energy: whole units (integer amounts only).
//   range      sums are 64-bit; a balance or lifetime total that would pass the stored range (2^31 − 1
//              tokens, units, or thousandths of cash) stops there, with one warning line naming what was
//              not credited. A debit larger than the balance is refused and changes nothing.
//   lifetime   an Earning raises "Player_Total_Gold" / "Player_Total_Money" and fires the analytics
//              milestones ("total_gold_" every 500000, "total_chip_" every 10); a Refund (a cash-out given
//              back) and an Adjust (debug panel, tests) do not; debits never lower them.
//   book       per currency the key "wallet_book_<currency>" holds "base;in;out" (decimal units): the
//              balance the wallet first saw, and everything it has credited and debited since. A balance
//              always equals base + in − out (a store check reads it).
//   events     after the commit: the top bar's gold or money label is retargeted and UpdateRedeem is
//              dispatched (gold, cash), UpdateFragment (fragments); an energy drop within the cap starts
//              the recovery timer ("player_power_1" and the recovery start at the first point below it).
//
// Commit runs several movements and any other store writes (the day's allowance, an owed-reward record, a
// ledger entry) as one store transaction: a process killed at any point leaves all of them or none. A
// movement made outside a Commit is its own commit.
//
// Owed rewards: a reward shown before it is paid (a dialog, a flight) is written as owed in the commit that
// spends its allowance ("wallet_owed_" + name), paid by PayOwed in its own commit when the dialog pays,
// and by PayAllOwed once at the next start when the game ended first.
//
// Main thread only (the cash-out handler reaches it through the main-thread queue).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/PlayerPrefs.h"

enum class Currency { Gold, Cash, Fragment, Energy };

// Why a credit happened: only earnings count into the lifetime totals and their milestones.
enum class CreditKind { Earning, Refund, Adjust };

// One credit of an owed reward, in the currency's units (tokens, thousandths of cash, fragments, energy).
struct OwedCredit {
  Currency currency = Currency::Gold;
  int64_t units = 0;
  bool operator==(const OwedCredit&) const = default;
};

class Wallet {
 public:
  // ---- balance keys (read by the store check and tests; written only here) ----
  static constexpr const char* kGoldKey = "Player_Gold";
  static constexpr const char* kGoldTotalKey = "Player_Total_Gold";
  static constexpr const char* kCashKey = "Player_Money";
  static constexpr const char* kCashTotalKey = "Player_Total_Money";
  static constexpr const char* kFragmentKey = "user_fragment";
  static constexpr const char* kEnergyKey = "PlayerPower";
  static constexpr const char* kBookPrefix = "wallet_book_";
  static constexpr const char* kOwedPrefix = "wallet_owed_";
  static constexpr int kDefaultGold = 29900;
  static constexpr int kDefaultEnergy = 25;
  static constexpr int64_t kMaxUnits = 2147483647;  // the stored range of every balance
  static constexpr int64_t kGoldMilestone = 500000;
  static constexpr int64_t kCashMilestone = 10 * 1000;  // 10 cash in thousandths

  // ---- rounding ----
  // Units of `amount` in `c` by the currency's rule; none when the amount is NaN, infinite, negative or
  // past the stored range.
  static std::optional<int64_t> Units(Currency c, double amount);
  // The amount `units` stand for (cash: units / 1000).
  static double Amount(Currency c, int64_t units);
  static const char* Name(Currency c);  // "gold", "cash", "fragment", "energy"

  // ---- balances ----
  static int64_t Balance(Currency c);  // in units
  static int Gold();
  static float Cash();  // the stored float read rounded to 3 decimals
  static int Fragments();
  static int Energy();  // a damaged negative figure reads 0 and is written back as 0
  static int64_t LifetimeUnits(Currency c);  // gold and cash; 0 for the others

  // ---- movements ----
  // Credit `amount` (rounded by the currency's rule). False when refused (bad amount) or cut short by the
  // stored range; a zero amount is a no-op that succeeds.
  static bool Credit(Currency c, double amount, const std::string& source, CreditKind kind = CreditKind::Earning);
  static bool CreditUnits(Currency c, int64_t units, const std::string& source,
                          CreditKind kind = CreditKind::Earning);
  // Debit `amount`; false and nothing changed when the balance is short or the amount bad.
  static bool Debit(Currency c, double amount, const std::string& source);
  static bool DebitUnits(Currency c, int64_t units, const std::string& source);
  // Corrections (debug panel, test set-up, the energy setter): moves the balance to `units` as one
  // Adjust credit or a debit. Never counts as earnings.
  static bool SetUnits(Currency c, int64_t units, const std::string& source);

  // ---- one commit ----
  // Runs `body` (movements and other store writes on this thread) as one store transaction; the events
  // of its movements go out after it. Nested calls join the outermost. Returns the store's answer (false:
  // the file refused the commit; the values stay in memory and are retried, as every store write is).
  static bool Commit(const std::function<void()>& body, engine::Durability d = engine::Durability::Crash);

  // ---- owed rewards ----
  // Records `credits` as owed under `name` (joins the running Commit; one of its own otherwise). A reward
  // already owed under the name is paid first, in the same commit, so nothing is lost.
  static void Owe(const std::string& name, const std::vector<OwedCredit>& credits, const std::string& source);
  // The credits owed under `name` (empty: none, or an unreadable record, which is logged).
  static std::vector<OwedCredit> Owed(const std::string& name);
  static bool HasOwed(const std::string& name);
  // Pays what is owed under `name` and clears it, in one commit (joins a running one). False: nothing owed.
  static bool PayOwed(const std::string& name, const std::string& source);
  // Start-up: pays every owed reward left by a game that ended before its dialog paid it. Returns the count.
  static int PayAllOwed();
  // Every name with an owed reward, sorted.
  static std::vector<std::string> OwedNames();

  // ---- the energy recovery ----
  // The recovery of energy runs above the wallet (the top bar's timer) and is told of drops through this
  // interface: after each commit that dropped the energy within the cap. While none runs, such a drop
  // starts no recovery clock either.
  class EnergyRecovery {
   public:
    virtual void OnEnergyDropped() = 0;

   protected:
    ~EnergyRecovery() = default;
  };
  // How the wallet finds the recovery that runs now (returning null while none does); the recovery
  // installs it. Null: none is ever found.
  static void SetEnergyRecoveryFinder(EnergyRecovery* (*find)());

  // ---- book ----
  struct Book {
    int64_t base = 0, in = 0, out = 0;
  };
  // The book of `c`; none when it was never written (or is unreadable).
  static std::optional<Book> ReadBook(Currency c);
};

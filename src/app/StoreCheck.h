// StoreCheck: `vostrel --check-store DIR` — the invariants a player's store keeps after any ending of the
// game (a kill at any commit included), read from DIR/prefs.db without changing it:
//
// - balances: each one in the stored range, and equal to its wallet book (base + in − out); lifetime
//   totals in range;
// - owed rewards: every record readable, with known currencies and amounts in range;
// - cash-outs: every ledger entry readable and refunded at most its debit; every pending cash-out listed,
//   readable, backed by its paid and unrefunded debit of the same amount, with its tier's allowance used;
// - day keys: every day stamp in a key is the start of a UTC+8 day, none after the latest day seen.
//
// One line per broken invariant. The rules run on the rows alone (tests feed them a map).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace app {

// One row of the store: its value as text and its type ("int", "float", "string").
struct StoreRow {
  std::string value;
  std::string type;
};
using StoreRows = std::map<std::string, StoreRow>;

// Every row of the store file at `dbPath`, opened read-only; nullopt with `error` when it cannot be read.
std::optional<StoreRows> ReadStoreRows(const std::string& dbPath, std::string* error);

// The broken invariants of `rows`, one line each, in key order; empty when the store is sound.
std::vector<std::string> CheckStoreRows(const StoreRows& rows);

// The option: prints each broken invariant (stdout) and returns 1, or prints "store: ok" and returns 0;
// 2 with one "vostrel: ..." line on stderr when DIR has no readable store.
int CheckStoreOnly(const std::string& dir);

}  // namespace app

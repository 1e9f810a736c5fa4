// The store check. Sections: reading · balances · owed rewards · cash-outs · day keys · the option.
#include "app/StoreCheck.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cashout/RedeemLedger.h"
#include "foundation/GameTools.h"
#include "foundation/TextFields.h"
#include "state/Wallet.h"

namespace app {

namespace {

// ---------------------------------------------------------------- reading

bool ParseI64(const std::string& t, int64_t* out) {
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end || errno == ERANGE) return false;
  *out = v;
  return true;
}

const StoreRow* Row(const StoreRows& rows, const std::string& key) {
  auto it = rows.find(key);
  return it == rows.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- balances

struct BalanceKeys {
  Currency currency;
  const char* key;
  const char* total;  // lifetime total, or null
  int64_t dft;        // the balance a missing key reads as
};

const BalanceKeys kBalances[] = {
    {Currency::Gold, Wallet::kGoldKey, Wallet::kGoldTotalKey, Wallet::kDefaultGold},
    {Currency::Cash, Wallet::kCashKey, Wallet::kCashTotalKey, 0},
    {Currency::Fragment, Wallet::kFragmentKey, nullptr, 0},
    {Currency::Energy, Wallet::kEnergyKey, nullptr, Wallet::kDefaultEnergy},
};

// The stored figure in wallet units (cash: thousandths of the stored float); none when unreadable.
std::optional<int64_t> Units(const StoreRows& rows, const char* key, bool cash, int64_t dft) {
  const StoreRow* r = Row(rows, key);
  if (!r) return dft;
  if (cash) {
    char* end = nullptr;
    const double v = std::strtod(r->value.c_str(), &end);
    if (r->value.empty() || *end || !std::isfinite(v)) return std::nullopt;
    return std::llround(static_cast<double>(static_cast<float>(v)) * 1000.0);
  }
  int64_t v = 0;
  if (!ParseI64(r->value, &v)) return std::nullopt;
  return v;
}

void CheckBalances(const StoreRows& rows, std::vector<std::string>& out) {
  for (const BalanceKeys& b : kBalances) {
    const bool cash = b.currency == Currency::Cash;
    const auto units = Units(rows, b.key, cash, b.dft);
    if (!units) {
      out.push_back(std::string("balance ") + b.key + ": unreadable value \"" + Row(rows, b.key)->value + "\"");
      continue;
    }
    if (*units < 0 || *units > Wallet::kMaxUnits)
      out.push_back(std::string("balance ") + b.key + ": " + std::to_string(*units) + " units is outside 0.." +
                    std::to_string(Wallet::kMaxUnits));
    if (b.total) {
      const auto total = Units(rows, b.total, cash, 0);
      if (!total)
        out.push_back(std::string("lifetime ") + b.total + ": unreadable value");
      else if (*total < 0 || *total > Wallet::kMaxUnits)
        out.push_back(std::string("lifetime ") + b.total + ": " + std::to_string(*total) + " units is out of range");
    }
    const std::string bookKey = std::string(Wallet::kBookPrefix) + Wallet::Name(b.currency);
    const StoreRow* book = Row(rows, bookKey);
    if (!book) continue;  // no movement yet: nothing to hold it against
    const auto f = SplitFields(book->value, ';');
    int64_t base = 0, in = 0, outUnits = 0;
    if (f.size() != 3 || !ParseI64(f[0], &base) || !ParseI64(f[1], &in) || !ParseI64(f[2], &outUnits) || in < 0 ||
        outUnits < 0) {
      out.push_back("book " + bookKey + ": unreadable \"" + book->value + "\"");
      continue;
    }
    if (base + in - outUnits != *units)
      out.push_back(std::string("balance ") + b.key + ": " + std::to_string(*units) + " units, but its book says " +
                    std::to_string(base) + " + " + std::to_string(in) + " - " + std::to_string(outUnits) + " = " +
                    std::to_string(base + in - outUnits));
  }
}

// ---------------------------------------------------------------- owed rewards

void CheckOwed(const StoreRows& rows, std::vector<std::string>& out) {
  const std::string prefix = Wallet::kOwedPrefix;
  for (auto it = rows.lower_bound(prefix); it != rows.end() && it->first.rfind(prefix, 0) == 0; ++it) {
    bool ok = !it->second.value.empty();
    for (const std::string& part : SplitFields(it->second.value, ',')) {
      const size_t colon = part.find(':');
      int64_t u = 0;
      const std::string cur = colon == std::string::npos ? "" : part.substr(0, colon);
      if (cur != "gold" && cur != "cash" && cur != "fragment" && cur != "energy") ok = false;
      if (colon == std::string::npos || !ParseI64(part.substr(colon + 1), &u) || u < 0 || u > Wallet::kMaxUnits)
        ok = false;
    }
    if (!ok) out.push_back("owed reward " + it->first + ": unreadable \"" + it->second.value + "\"");
  }
}

// ---------------------------------------------------------------- cash-outs

void CheckCashouts(const StoreRows& rows, std::vector<std::string>& out) {
  const std::string ledger = RedeemLedger::kKeyPrefix;
  for (auto it = rows.lower_bound(ledger); it != rows.end() && it->first.rfind(ledger, 0) == 0; ++it) {
    const auto e = RedeemLedger::DecodeEntry(it->second.value);
    if (!e)
      out.push_back("cash-out " + it->first + ": unreadable \"" + it->second.value + "\"");
    else if (e->returned < 0 || e->returned > e->units || (!e->paid && e->returned > 0))
      out.push_back("cash-out " + it->first + ": refunded " + std::to_string(e->returned) + " of a debit of " +
                    std::to_string(e->paid ? e->units : 0));
  }

  std::set<std::string> listed;
  if (const StoreRow* ids = Row(rows, RedeemLedger::kPendingIds))
    for (const std::string& id : SplitFields(ids->value, ','))
      if (!id.empty() && !listed.insert(id).second) out.push_back("pending cash-out " + id + ": listed twice");
  const std::string pendingPrefix = RedeemLedger::kPendingPrefix;
  std::set<std::string> recorded;
  for (auto it = rows.lower_bound(pendingPrefix); it != rows.end() && it->first.rfind(pendingPrefix, 0) == 0; ++it) {
    if (it->first == RedeemLedger::kPendingIds) continue;
    const std::string id = it->first.substr(pendingPrefix.size());
    recorded.insert(id);
    const auto p = RedeemLedger::DecodePending(id, it->second.value);
    if (!p) {
      out.push_back("pending cash-out " + id + ": unreadable \"" + it->second.value + "\"");
      continue;
    }
    if (!listed.count(id)) out.push_back("pending cash-out " + id + ": not in " + RedeemLedger::kPendingIds);
    const StoreRow* entryRow = Row(rows, ledger + id);
    const auto e = entryRow ? RedeemLedger::DecodeEntry(entryRow->value) : std::nullopt;
    if (!e || !e->paid)
      out.push_back("pending cash-out " + id + ": no debit of it in the ledger");
    else if (e->returned > 0)
      out.push_back("pending cash-out " + id + ": its debit was refunded, yet it is still pending");
    else if (e->currency != p->currency || e->units != p->units)
      out.push_back("pending cash-out " + id + ": " + std::to_string(p->units) + " " + p->currency +
                    ", but its debit is " + std::to_string(e->units) + " " + e->currency);
    if (!p->allowanceKey.empty()) {
      const StoreRow* a = Row(rows, p->allowanceKey);
      if (!a || a->value != "0")
        out.push_back("pending cash-out " + id + ": the allowance " + p->allowanceKey + " of tier " +
                      std::to_string(p->tier) + " is not used");
    }
  }
  for (const std::string& id : listed)
    if (!recorded.count(id)) out.push_back("pending cash-out " + id + ": listed, but it has no record");
}

// ---------------------------------------------------------------- day keys

// A key ending in a Unix day stamp (ten digits, then "Bool" for flags) names a UTC+8 day: its stamp is
// that day's start, 16:00 UTC.
void CheckDayKeys(const StoreRows& rows, std::vector<std::string>& out) {
  // No day the game has not seen yet: its latest wall time bounds every day key.
  std::optional<int64_t> latestDay;
  if (const StoreRow* r = Row(rows, GameTools::kLatestTimeKey)) {
    int64_t t = 0;
    if (ParseI64(r->value, &t)) {
      latestDay = GameTools::DayStampOf(t);
    } else {
      out.push_back(std::string("day ") + GameTools::kLatestTimeKey + ": unreadable \"" + r->value + "\"");
    }
  }
  for (const auto& [key, row] : rows) {
    std::string k = key;
    if (k.size() > 4 && k.compare(k.size() - 4, 4, "Bool") == 0) k.resize(k.size() - 4);
    const size_t us = k.rfind('_');
    if (us == std::string::npos || k.size() - us - 1 != 10) continue;
    int64_t stamp = 0;
    const std::string digits = k.substr(us + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || !ParseI64(digits, &stamp)) continue;
    if (stamp % 86400 != 57600) out.push_back("day key " + key + ": " + digits + " is not the start of a UTC+8 day");
    else if (latestDay && stamp > *latestDay)
      out.push_back("day key " + key + ": a day after the latest one the game has seen (" + std::to_string(*latestDay) + ")");
  }
}

}  // namespace

std::optional<StoreRows> ReadStoreRows(const std::string& dbPath, std::string* error) {
  if (!std::filesystem::is_regular_file(dbPath)) {
    if (error) *error = dbPath + " is not a store file";
    return std::nullopt;
  }
  sqlite3* db = nullptr;
  // Read-only: the check never changes what it looks at (a running game may hold the file too).
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    if (error) *error = dbPath + " cannot be opened: " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value, type FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    if (error) *error = dbPath + " has no readable prefs table: " + sqlite3_errmsg(db);
    sqlite3_close(db);
    return std::nullopt;
  }
  StoreRows rows;
  int rc = 0;
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows[text(0)] = StoreRow{text(1), text(2)};
  const bool ok = rc == SQLITE_DONE;
  if (!ok && error) *error = dbPath + " cannot be read: " + sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!ok) return std::nullopt;
  return rows;
}

std::vector<std::string> CheckStoreRows(const StoreRows& rows) {
  std::vector<std::string> out;
  CheckBalances(rows, out);
  CheckOwed(rows, out);
  CheckCashouts(rows, out);
  CheckDayKeys(rows, out);
  return out;
}

int CheckStoreOnly(const std::string& dir) {
  std::string error;
  const auto rows = ReadStoreRows((std::filesystem::path(dir) / "prefs.db").string(), &error);
  if (!rows) {
    std::fprintf(stderr, "vostrel: --check-store: %s\n", error.c_str());
    return 2;
  }
  const auto broken = CheckStoreRows(*rows);
  for (const std::string& line : broken) std::printf("store: %s\n", line.c_str());
  if (broken.empty()) std::printf("store: ok (%zu keys)\n", rows->size());
  return broken.empty() ? 0 : 1;
}

}  // namespace app

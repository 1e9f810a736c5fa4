#include "cashout/RedeemLedger.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/time/Clock.h"
#include "foundation/TextFields.h"
#include "state/Wallet.h"

namespace {

constexpr int64_t kMaxUnits = std::numeric_limits<int32_t>::max();

// A paid debit of 300 tokens reads "v1;token;300;1;0"; after a refund of 100 the last field is
// 100.
std::string Encode(const RedeemLedger::Entry& e) {
  return "v1;" + e.currency + ";" + std::to_string(e.units) + ";" + (e.paid ? "1" : "0") + ";" +
         std::to_string(e.returned);
}

std::optional<RedeemLedger::Entry> Decode(const std::string& s) {
  std::vector<std::string> f;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ';')) f.push_back(part);
  // Anything but the exact layout is rejected, so a damaged entry is never taken for a paid one
  // through default values.
  if (f.size() != 5 || f[0] != "v1" || (f[1] != "token" && f[1] != "coin") || (f[3] != "0" && f[3] != "1"))
    return std::nullopt;
  RedeemLedger::Entry e;
  e.currency = f[1];
  e.paid = f[3] == "1";
  char* end = nullptr;
  e.units = std::strtoll(f[2].c_str(), &end, 10);
  // The number must fill the whole field: "12x" leaves `end` at the x and is refused. The empty
  // check is needed because parsing an empty field also stops at its end.
  if (f[2].empty() || *end) return std::nullopt;
  e.returned = std::strtoll(f[4].c_str(), &end, 10);
  if (f[4].empty() || *end) return std::nullopt;
  return e;
}

// The wallet's currency and units of a ledger amount (cash: the wallet counts thousandths, the ledger cents).
Currency WalletCurrency(const std::string& currency) { return currency == "token" ? Currency::Gold : Currency::Cash; }
int64_t WalletUnits(const std::string& currency, int64_t units) { return currency == "token" ? units : units * 10; }
std::string Source(const std::string& id) { return "cashout:" + id; }

// One saga step as one power-safe commit. A commit the file refused keeps its values in memory and the
// store retries them with its next write (as every store write): the step stands, and is logged.
void Commit(const std::function<void()>& writes) {
  if (!Wallet::Commit(writes, engine::Durability::PowerLoss))
    engine::Log::Error("cash-out ledger: the store refused the commit; it is kept in memory and retried");
}

std::string Key(const std::string& id) { return std::string(RedeemLedger::kKeyPrefix) + id; }
std::string PendingKey(const std::string& id) { return std::string(RedeemLedger::kPendingPrefix) + id; }

std::vector<std::string> PendingIds() {
  std::vector<std::string> ids;
  for (const std::string& id : SplitFields(engine::PlayerPrefs::GetString(RedeemLedger::kPendingIds), ','))
    if (!id.empty()) ids.push_back(id);
  return ids;
}

void SetPendingIds(const std::vector<std::string>& ids) {
  std::string s;
  for (const std::string& id : ids) s += (s.empty() ? "" : ",") + id;
  if (s.empty())
    engine::PlayerPrefs::DeleteKey(RedeemLedger::kPendingIds);
  else
    engine::PlayerPrefs::SetString(RedeemLedger::kPendingIds, s);
}

std::string EncodePending(const RedeemLedger::Pending& p) {
  return "v1;" + std::to_string(p.tier) + ";" + p.allowanceKey + ";" + p.currency + ";" + std::to_string(p.units) +
         ";" + std::to_string(p.time);
}

// Writes of a pending record's end (inside a commit): the record and its place in the list go.
void DropPending(const std::string& id) {
  engine::PlayerPrefs::DeleteKey(PendingKey(id));
  std::vector<std::string> ids = PendingIds();
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  SetPendingIds(ids);
}

// A tier's allowance given back: the key's absence reads as free.
void GiveBackTier(const RedeemLedger::Pending& p) {
  if (!p.allowanceKey.empty()) engine::PlayerPrefs::DeleteKey(p.allowanceKey);
}

}  // namespace

std::optional<RedeemLedger::Entry> RedeemLedger::DecodeEntry(const std::string& value) { return Decode(value); }

std::optional<RedeemLedger::Pending> RedeemLedger::DecodePending(const std::string& id, const std::string& value) {
  const std::vector<std::string> f = SplitFields(value, ';');
  if (f.size() != 6 || f[0] != "v1" || (f[3] != "token" && f[3] != "coin")) return std::nullopt;
  Pending p;
  p.transId = id;
  p.allowanceKey = f[2];
  p.currency = f[3];
  char* end = nullptr;
  p.tier = static_cast<int>(std::strtol(f[1].c_str(), &end, 10));
  if (f[1].empty() || *end) return std::nullopt;
  p.units = std::strtoll(f[4].c_str(), &end, 10);
  if (f[4].empty() || *end || p.units < 1) return std::nullopt;
  p.time = std::strtoll(f[5].c_str(), &end, 10);
  if (f[5].empty() || *end) return std::nullopt;
  return p;
}

bool RedeemLedger::Busy() { return openSdkId != 0 || !PendingCashouts().empty(); }

std::vector<RedeemLedger::Pending> RedeemLedger::PendingCashouts() {
  std::vector<Pending> out;
  for (const std::string& id : PendingIds())
    if (auto p = FindPending(id)) out.push_back(*p);
  return out;
}

std::optional<RedeemLedger::Pending> RedeemLedger::FindPending(const std::string& id) {
  if (!engine::PlayerPrefs::HasKey(PendingKey(id))) return std::nullopt;
  auto p = DecodePending(id, engine::PlayerPrefs::GetString(PendingKey(id)));
  if (!p) engine::Log::Error("cash-out ledger: the pending cash-out " + id + " is unreadable");
  return p;
}

bool RedeemLedger::ValidTransId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  // The id becomes part of a store key, hence the narrow character set. The unsigned type matters:
  // isalnum is undefined for negative char values.
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != ':') return false;
  return true;
}

std::optional<int64_t> RedeemLedger::Units(const std::string& currency, double amount) {
  if (!std::isfinite(amount) || amount <= 0) return std::nullopt;
  double units = 0;
  if (currency == "token")
    units = std::trunc(amount);
  else if (currency == "coin") {
    units = std::round(amount * 100.0);
    if (std::fabs(amount * 100.0 - units) > 1e-6) return std::nullopt;  // a fraction of a cent
  } else
    return std::nullopt;
  if (units < 1 || units > static_cast<double>(kMaxUnits)) return std::nullopt;
  return static_cast<int64_t>(units);
}

// An absent entry and an unreadable one both give nullopt; a caller that must tell them apart has
// to check the key itself, as Pay does.
std::optional<RedeemLedger::Entry> RedeemLedger::Find(const std::string& id) {
  if (!engine::PlayerPrefs::HasKey(Key(id))) return std::nullopt;
  auto e = Decode(engine::PlayerPrefs::GetString(Key(id)));
  if (!e) engine::Log::Error("cash-out ledger: the entry of " + id + " is unreadable");
  return e;
}

bool RedeemLedger::Pay(const std::string& id, const std::string& currency, double amount,
                       int tier, const std::string& allowanceKey) {
  if (!ValidTransId(id)) {
    engine::Log::Warn("cash-out ledger: debit refused: malformed transaction id");
    return false;
  }
  const auto units = Units(currency, amount);
  if (!units) {
    engine::Log::Warn("cash-out ledger: debit " + id + " refused: amount or currency \"" + currency + "\" not accepted");
    return false;
  }
  const std::string key = Key(id);
  if (engine::PlayerPrefs::HasKey(key)) {
    const auto first = Find(id);
    engine::Log::Warn("cash-out ledger: debit " + id + " repeated; the first answer stands");
    return first && first->paid;
  }
  Entry e{currency, *units, false, 0};
  const Pending pending{id, tier, allowanceKey, currency, *units, engine::Clock::UnixSeconds()};
  const Currency c = WalletCurrency(currency);
  const int64_t have = Wallet::Balance(c);
  // Tokens are compared as the SDK sent them (30000.9 is more than 30000); cash in whole cents.
  e.paid = currency == "token" ? !(amount > static_cast<double>(have)) : WalletUnits(currency, *units) <= have;
  // The debit, its pending record and the tier's allowance: one commit, so an ending game leaves all or none.
  Commit([&] {
    engine::PlayerPrefs::SetString(key, Encode(e));
    if (!e.paid) return;
    Wallet::DebitUnits(c, WalletUnits(currency, *units), Source(id));
    engine::PlayerPrefs::SetString(PendingKey(id), EncodePending(pending));
    std::vector<std::string> ids = PendingIds();
    ids.push_back(id);
    SetPendingIds(ids);
    if (!allowanceKey.empty()) engine::PlayerPrefs::SetInt(allowanceKey, 0);
  });
  engine::Log::Info("cash-out ledger: debit " + id + " of " + std::to_string(*units) + " " + currency +
                    (e.paid ? " made (tier " + std::to_string(tier) + ", pending)" : " refused (balance too low)"));
  return e.paid;
}

namespace {

// Gives `units` of the debit `id` back: the entry, the balance and, when the cash-out is still pending,
// its end (the record dropped; the tier's allowance given back when the whole debit returns). One commit.
bool Refund(const std::string& id, RedeemLedger::Entry e, int64_t units) {
  e.returned = units;
  const Currency c = WalletCurrency(e.currency);
  const int64_t back = WalletUnits(e.currency, units);
  if (Wallet::Balance(c) + back > Wallet::kMaxUnits) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: the balance would overflow");
    return false;
  }
  const auto pending = RedeemLedger::FindPending(id);
  Commit([&] {
    engine::PlayerPrefs::SetString(Key(id), Encode(e));
    // The debit's own money coming back: not earnings.
    Wallet::CreditUnits(c, back, Source(id), CreditKind::Refund);
    if (!pending) return;
    DropPending(id);
    if (units == e.units) GiveBackTier(*pending);
  });
  return true;
}

}  // namespace

bool RedeemLedger::Return(const std::string& id, const std::string& currency, double amount) {
  if (!ValidTransId(id)) {
    engine::Log::Warn("cash-out ledger: refund refused: malformed transaction id");
    return false;
  }
  const auto units = Units(currency, amount);
  if (!units) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: amount or currency \"" + currency + "\" not accepted");
    return false;
  }
  auto e = Find(id);
  if (!e || !e->paid) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: no debit of that id");
    return false;
  }
  if (e->currency != currency) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: the debit was in " + e->currency);
    return false;
  }
  if (e->returned > 0) {
    // A replay of the first refund gets its answer again; any other amount is a second refund: refused.
    const bool same = *units == e->returned;
    engine::Log::Warn("cash-out ledger: refund " + id + " repeated" +
                      (same ? "; the first answer stands" : " with another amount; refused"));
    return same;
  }
  if (*units > e->units) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: more than the debit");
    return false;
  }
  if (!Refund(id, *e, *units)) return false;
  engine::Log::Info("cash-out ledger: refund " + id + " of " + std::to_string(*units) + " " + currency + " made");
  return true;
}

bool RedeemLedger::SettlePaid(const std::string& id, const std::function<void(int)>& counted) {
  const auto pending = FindPending(id);
  if (!pending) return false;
  // The count's own keys are put back by the store's retry of the failed commit; only the record matters.
  const bool ok = engine::PlayerPrefs::Transaction(
      [&] {
        DropPending(id);
        if (counted) counted(pending->tier);
      },
      engine::Durability::PowerLoss);
  if (!ok) {
    engine::Log::Error("cash-out ledger: the payout of " + id + " could not be stored; it stays pending");
    return false;
  }
  engine::Log::Info("cash-out ledger: cash-out " + id + " (tier " + std::to_string(pending->tier) + ") paid out");
  return true;
}

bool RedeemLedger::SettleRefund(const std::string& id) {
  const auto pending = FindPending(id);
  if (!pending) return false;
  const auto e = Find(id);
  if (!e || !e->paid || e->returned > 0) {
    // Nothing of this debit is left to give back: the record alone ends.
    const bool ok = engine::PlayerPrefs::Transaction([&] { DropPending(id); }, engine::Durability::PowerLoss);
    engine::Log::Warn("cash-out ledger: pending cash-out " + id + " had nothing left to refund; closed");
    return ok;
  }
  if (!Refund(id, *e, e->units)) return false;
  engine::Log::Info("cash-out ledger: cash-out " + id + " not paid out by the SDK; " + std::to_string(e->units) + " " +
                    e->currency + " given back with tier " + std::to_string(pending->tier));
  return true;
}

#include "cashout/RedeemLedger.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "state/Wallet.h"

namespace {

constexpr int64_t kMaxUnits = std::numeric_limits<int32_t>::max();

std::string Encode(const RedeemLedger::Entry& e) {
  return "v1;" + e.currency + ";" + std::to_string(e.units) + ";" + (e.paid ? "1" : "0") + ";" +
         std::to_string(e.returned);
}

std::optional<RedeemLedger::Entry> Decode(const std::string& s) {
  std::vector<std::string> f;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ';')) f.push_back(part);
  if (f.size() != 5 || f[0] != "v1" || (f[1] != "token" && f[1] != "coin") || (f[3] != "0" && f[3] != "1"))
    return std::nullopt;
  RedeemLedger::Entry e;
  e.currency = f[1];
  e.paid = f[3] == "1";
  char* end = nullptr;
  e.units = std::strtoll(f[2].c_str(), &end, 10);
  if (f[2].empty() || *end) return std::nullopt;
  e.returned = std::strtoll(f[4].c_str(), &end, 10);
  if (f[4].empty() || *end) return std::nullopt;
  return e;
}

// The ledger counts tokens and cents; the wallet tokens and thousandths of cash.
Currency CurrencyOf(const std::string& currency) { return currency == "token" ? Currency::Gold : Currency::Cash; }
int64_t WalletUnits(const std::string& currency, int64_t units) { return currency == "token" ? units : units * 10; }

// Runs `writes` as one power-safe commit; on a failed commit the balances and entry are put back as
// they were, so a refusal always means nothing changed.
bool Commit(const std::function<void()>& writes, const std::function<void()>& undo) {
  if (Wallet::Commit(writes, engine::Durability::PowerLoss)) return true;
  engine::Log::Error("cash-out ledger: the store refused the commit; the change is taken back and refused");
  Wallet::Commit(undo, engine::Durability::PowerLoss);
  return false;
}

std::string Key(const std::string& id) { return std::string(RedeemLedger::kKeyPrefix) + id; }

}  // namespace

bool RedeemLedger::ValidTransId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_' && c != '.' && c != ':') return false;
  return true;
}

std::optional<int64_t> RedeemLedger::Units(const std::string& currency, double amount) {
  if (!std::isfinite(amount) || amount <= 0) return std::nullopt;
  double units = 0;
  if (currency == "token")
    units = std::trunc(amount);
  else if (currency == "coin")
    units = std::round(amount * 100.0);
  else
    return std::nullopt;
  if (units < 1 || units > static_cast<double>(kMaxUnits)) return std::nullopt;
  return static_cast<int64_t>(units);
}

std::optional<RedeemLedger::Entry> RedeemLedger::Find(const std::string& id) {
  if (!engine::PlayerPrefs::HasKey(Key(id))) return std::nullopt;
  auto e = Decode(engine::PlayerPrefs::GetString(Key(id)));
  if (!e) engine::Log::Error("cash-out ledger: the entry of " + id + " is unreadable");
  return e;
}

bool RedeemLedger::Pay(const std::string& id, const std::string& currency, double amount) {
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
  const Currency c = CurrencyOf(currency);
  const int64_t walletUnits = WalletUnits(currency, *units);
  if (c == Currency::Gold)
    e.paid = !(amount > static_cast<double>(Wallet::Gold()));  // compared as the SDK sent it
  else
    e.paid = walletUnits <= Wallet::Balance(Currency::Cash);
  const std::string source = "cashout:" + id;
  if (!Commit(
          [&] {
            engine::PlayerPrefs::SetString(key, Encode(e));
            if (e.paid) Wallet::DebitUnits(c, walletUnits, source);
          },
          [&] {
            engine::PlayerPrefs::DeleteKey(key);
            if (e.paid) Wallet::CreditUnits(c, walletUnits, source + ":undo", CreditKind::Refund);
          }))
    return false;
  engine::Log::Info("cash-out ledger: debit " + id + " of " + std::to_string(*units) + " " + currency +
                    (e.paid ? " made" : " refused (balance too low)"));
  return e.paid;
}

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
    engine::Log::Warn("cash-out ledger: refund " + id + " repeated; the first answer stands");
    return true;
  }
  if (*units > e->units) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: more than the debit");
    return false;
  }
  const Currency c = CurrencyOf(currency);
  const int64_t walletUnits = WalletUnits(currency, *units);
  if (Wallet::Balance(c) + walletUnits > Wallet::kMaxUnits) {
    engine::Log::Warn("cash-out ledger: refund " + id + " refused: the balance would overflow");
    return false;
  }
  const Entry before = *e;
  e->returned = *units;
  const std::string key = Key(id);
  const std::string source = "cashout:" + id;
  if (!Commit(
          [&] {
            engine::PlayerPrefs::SetString(key, Encode(*e));
            Wallet::CreditUnits(c, walletUnits, source, CreditKind::Refund);
          },
          [&] {
            engine::PlayerPrefs::SetString(key, Encode(before));
            Wallet::DebitUnits(c, walletUnits, source + ":undo");
          }))
    return false;
  engine::Log::Info("cash-out ledger: refund " + id + " of " + std::to_string(*units) + " " + currency + " made");
  return true;
}

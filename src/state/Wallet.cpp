// The wallet. Sections: rounding · reading · the pending events · movements · commit · owed rewards · book.
#include "state/Wallet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "foundation/TextFields.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"

using engine::PlayerPrefs;

namespace {

constexpr const char* kOwedIndexKey = "wallet_owed";

bool ParseI64(const std::string& text, int64_t* out) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto r = std::from_chars(b, e, *out);
  return !text.empty() && r.ec == std::errc() && r.ptr == e;
}

// Thousandths of a stored cash float, ties to even (the way the balance has always been read).
int64_t MilliOf(float stored) {
  if (!std::isfinite(stored)) return 0;
  const double m = std::nearbyint(static_cast<double>(stored) * 1000.0);
  return static_cast<int64_t>(std::clamp(m, -9.0e15, 9.0e15));
}
float FloatOfMilli(int64_t milli) { return static_cast<float>(static_cast<double>(milli) / 1000.0); }

const char* BalanceKey(Currency c) {
  switch (c) {
    case Currency::Gold: return Wallet::kGoldKey;
    case Currency::Cash: return Wallet::kCashKey;
    case Currency::Fragment: return Wallet::kFragmentKey;
    case Currency::Energy: return Wallet::kEnergyKey;
  }
  return Wallet::kGoldKey;
}

// The raw stored balance in units (no repair).
int64_t StoredUnits(Currency c) {
  switch (c) {
    case Currency::Gold: return LocalDataTool::GetInt(Wallet::kGoldKey, Wallet::kDefaultGold);
    case Currency::Cash: return MilliOf(LocalDataTool::GetFloat(Wallet::kCashKey));
    case Currency::Fragment: return LocalDataTool::GetInt(Wallet::kFragmentKey, 0);
    case Currency::Energy: return LocalDataTool::GetInt(Wallet::kEnergyKey, Wallet::kDefaultEnergy);
  }
  return 0;
}

void WriteUnits(Currency c, int64_t units) {
  if (c == Currency::Cash) LocalDataTool::SetFloat(Wallet::kCashKey, FloatOfMilli(units));
  else LocalDataTool::SetInt(BalanceKey(c), static_cast<int32_t>(units));
}

// ---------------------------------------------------------------- the pending events

// What the movements of the running commit owe the scene once it is done. One per game (a slot of the
// game context), because the wallet is a static service and only one commit runs at a time (main thread).
struct Pending {
  int depth = 0;
  bool gold = false, cash = false, fragment = false;
  bool energyDropped = false, energyFirstPoint = false;
  std::vector<std::string> goldMilestones, cashMilestones;
};

Pending& P() { return GameContext::Current().Get<Pending>(); }

// static: how the running energy recovery is found; installed by the recovery itself
Wallet::EnergyRecovery* (*g_findRecovery)() = nullptr;

Wallet::EnergyRecovery* Recovery() { return g_findRecovery ? g_findRecovery() : nullptr; }

void Flush() {
  Pending p = std::move(P());
  P() = Pending{};
  for (const auto& m : p.goldMilestones)
    if (GameHooks::analytics->AddedGold) GameHooks::analytics->AddedGold(m);
  for (const auto& m : p.cashMilestones)
    if (GameHooks::analytics->AddedMoney) GameHooks::analytics->AddedMoney(m);
  if (p.cash && GameHooks::topBar->SetMoneyTarget) GameHooks::topBar->SetMoneyTarget(Wallet::Cash());
  if (p.gold && GameHooks::topBar->SetGoldTarget) GameHooks::topBar->SetGoldTarget(Wallet::Gold());
  if (p.gold || p.cash) EventCenter::Get(GameElement::Default).Dispatch(EventConst::UpdateRedeem);
  if (p.fragment) EventCenter::Get(GameElement::Default).Dispatch(EventConst::UpdateFragment);
  if (p.energyFirstPoint) GameHooks::SendEvent("player_power_1");
  if (p.energyDropped)
    if (Wallet::EnergyRecovery* recovery = Recovery()) recovery->OnEnergyDropped();
}

void MarkChanged(Currency c) {
  switch (c) {
    case Currency::Gold: P().gold = true; break;
    case Currency::Cash: P().cash = true; break;
    case Currency::Fragment: P().fragment = true; break;
    case Currency::Energy: break;  // the energy's own rule, in Apply
  }
}

// ---------------------------------------------------------------- book

std::string BookKey(Currency c) { return std::string(Wallet::kBookPrefix) + Wallet::Name(c); }

void WriteBook(Currency c, const Wallet::Book& b) {
  LocalDataTool::SetString(BookKey(c), std::to_string(b.base) + ";" + std::to_string(b.in) + ";" +
                                           std::to_string(b.out));
}

// The book, started from the balance as it stands when none was kept yet (a store from before the wallet,
// or a damaged book, which is logged and restarted).
Wallet::Book BookOrStart(Currency c) {
  if (auto b = Wallet::ReadBook(c)) return *b;
  if (PlayerPrefs::HasKey(BookKey(c)))
    engine::Log::Warn("wallet: the " + std::string(Wallet::Name(c)) + " book is unreadable; restarted from the balance");
  return Wallet::Book{StoredUnits(c), 0, 0};
}

// ---------------------------------------------------------------- applying one movement

int64_t Saturate(int64_t v) { return std::clamp<int64_t>(v, 0, Wallet::kMaxUnits); }

void RaiseLifetime(Currency c, int64_t units) {
  if (c == Currency::Gold) {
    const int64_t t = LocalDataTool::GetInt(Wallet::kGoldTotalKey, 0);
    const int64_t t2 = std::clamp<int64_t>(t + units, 0, Wallet::kMaxUnits);
    if (t2 < t + units)
      engine::Log::Warn("wallet: lifetime gold stops at " + std::to_string(t2) + "; " + std::to_string(t + units - t2) +
                        " not counted");
    if (t / Wallet::kGoldMilestone != t2 / Wallet::kGoldMilestone)
      P().goldMilestones.push_back(std::to_string(t2 / Wallet::kGoldMilestone * Wallet::kGoldMilestone));
    LocalDataTool::SetInt(Wallet::kGoldTotalKey, static_cast<int32_t>(t2));
  } else if (c == Currency::Cash) {
    const int64_t t = MilliOf(LocalDataTool::GetFloat(Wallet::kCashTotalKey));
    const int64_t t2 = std::clamp<int64_t>(t + units, 0, Wallet::kMaxUnits);
    if (t / Wallet::kCashMilestone != t2 / Wallet::kCashMilestone)
      P().cashMilestones.push_back(std::to_string(t2 / Wallet::kCashMilestone * 10));
    LocalDataTool::SetFloat(Wallet::kCashTotalKey, FloatOfMilli(t2));
  }
}

// Moves the balance of `c` by `delta` units (already checked against the range). Writes the book too.
void Apply(Currency c, int64_t delta) {
  const int64_t before = StoredUnits(c);
  const int64_t after = before + delta;
  Wallet::Book book = BookOrStart(c);
  if (delta > 0) book.in += delta;
  else book.out += -delta;
  if (c == Currency::Energy && delta < 0 && after <= G_Configs::MaxPlayerPower && Recovery()) {
    // A drop within the cap runs the recovery; the first point below it starts the recovery clock.
    P().energyDropped = true;
    if (after == G_Configs::MaxPlayerPower - 1) {
      P().energyFirstPoint = true;
      PlayerInfo::SetRevocerStartTime(GameTools::GetCurrentTimestamp());
    }
  }
  WriteUnits(c, after);
  WriteBook(c, book);
  MarkChanged(c);
}

bool CheckSource(const std::string& source) {
  if (!source.empty()) return true;
  engine::Log::Error("wallet: a movement without a source was refused");
  return false;
}

// Runs one movement as its own commit unless a Commit is running.
template <class F>
bool InCommit(F&& f) {
  bool ok = false;
  Wallet::Commit([&] { ok = f(); });
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- rounding

const char* Wallet::Name(Currency c) {
  switch (c) {
    case Currency::Gold: return "gold";
    case Currency::Cash: return "cash";
    case Currency::Fragment: return "fragment";
    case Currency::Energy: return "energy";
  }
  return "?";
}

std::optional<int64_t> Wallet::Units(Currency c, double amount) {
  if (!std::isfinite(amount) || amount < 0) return std::nullopt;
  double u = 0;
  switch (c) {
    case Currency::Gold: u = std::nearbyint(amount); break;
    case Currency::Cash: u = std::nearbyint(amount * 1000.0); break;
    case Currency::Fragment:
    case Currency::Energy:
      if (std::trunc(amount) != amount) return std::nullopt;
      u = amount;
      break;
  }
  if (u > static_cast<double>(kMaxUnits)) return std::nullopt;
  return static_cast<int64_t>(u);
}

double Wallet::Amount(Currency c, int64_t units) {
  return c == Currency::Cash ? static_cast<double>(units) / 1000.0 : static_cast<double>(units);
}

// ---------------------------------------------------------------- reading

int64_t Wallet::Balance(Currency c) {
  if (c == Currency::Energy) return Energy();
  return StoredUnits(c);
}

int Wallet::Gold() { return static_cast<int>(StoredUnits(Currency::Gold)); }

float Wallet::Cash() {
  // Ties to even, as the balance has always been read.
  const double stored = LocalDataTool::GetFloat(kCashKey);
  return static_cast<float>(std::nearbyint(stored * 1000.0) / 1000.0);
}

int Wallet::Fragments() { return static_cast<int>(StoredUnits(Currency::Fragment)); }

int Wallet::Energy() {
  const int v = static_cast<int>(StoredUnits(Currency::Energy));
  if (v >= 0) return v;
  // A damaged negative figure reads as no energy, and the store is made to say so too (with the book, so
  // the balance still equals what the book says).
  engine::Log::Warn("wallet: stored energy " + std::to_string(v) + " is negative; it reads as 0");
  Commit([&] {
    Book b = BookOrStart(Currency::Energy);
    b.in += -static_cast<int64_t>(v);
    LocalDataTool::SetInt(kEnergyKey, 0);
    WriteBook(Currency::Energy, b);
  });
  return 0;
}

int64_t Wallet::LifetimeUnits(Currency c) {
  if (c == Currency::Gold) return LocalDataTool::GetInt(kGoldTotalKey, 0);
  if (c == Currency::Cash) return MilliOf(LocalDataTool::GetFloat(kCashTotalKey));
  return 0;
}

// ---------------------------------------------------------------- movements

bool Wallet::Credit(Currency c, double amount, const std::string& source, CreditKind kind) {
  const auto units = Units(c, amount);
  if (!units) {
    engine::Log::Error("wallet: a " + std::string(Name(c)) + " credit of " + std::to_string(amount) + " from " +
                       source + " was refused");
    return false;
  }
  return CreditUnits(c, *units, source, kind);
}

bool Wallet::CreditUnits(Currency c, int64_t units, const std::string& source, CreditKind kind) {
  if (!CheckSource(source)) return false;
  if (units < 0) {
    engine::Log::Error("wallet: a negative " + std::string(Name(c)) + " credit from " + source + " was refused");
    return false;
  }
  if (units == 0) return true;
  return InCommit([&] {
    const int64_t before = Balance(c);
    const int64_t room = kMaxUnits - std::clamp<int64_t>(before, 0, kMaxUnits);
    const int64_t put = std::min(units, room);
    if (put < units)
      engine::Log::Warn("wallet: " + std::string(Name(c)) + " stops at " + std::to_string(Saturate(before + put)) +
                        "; " + std::to_string(units - put) + " from " + source + " not credited");
    if (put > 0) {
      Apply(c, put);
      if (kind == CreditKind::Earning) RaiseLifetime(c, put);
    }
    engine::Log::Debug("wallet: +" + std::to_string(put) + " " + Name(c) + " (" + source + ")");
    return put == units;
  });
}

bool Wallet::Debit(Currency c, double amount, const std::string& source) {
  const auto units = Units(c, amount);
  if (!units) {
    engine::Log::Error("wallet: a " + std::string(Name(c)) + " debit of " + std::to_string(amount) + " from " +
                       source + " was refused");
    return false;
  }
  return DebitUnits(c, *units, source);
}

bool Wallet::DebitUnits(Currency c, int64_t units, const std::string& source) {
  if (!CheckSource(source)) return false;
  if (units < 0) {
    engine::Log::Error("wallet: a negative " + std::string(Name(c)) + " debit from " + source + " was refused");
    return false;
  }
  if (units == 0) return true;
  return InCommit([&] {
    const int64_t before = Balance(c);
    if (before < units) {
      engine::Log::Warn("wallet: a " + std::string(Name(c)) + " debit of " + std::to_string(units) + " from " + source +
                        " was refused; the balance is " + std::to_string(before));
      return false;
    }
    Apply(c, -units);
    engine::Log::Debug("wallet: -" + std::to_string(units) + " " + Name(c) + " (" + source + ")");
    return true;
  });
}

bool Wallet::SetUnits(Currency c, int64_t units, const std::string& source) {
  const int64_t target = Saturate(units);
  if (target != units)
    engine::Log::Warn("wallet: a " + std::string(Name(c)) + " balance of " + std::to_string(units) + " from " + source +
                      " was brought to " + std::to_string(target));
  return InCommit([&] {
    const int64_t before = Balance(c);
    if (target > before) return CreditUnits(c, target - before, source, CreditKind::Adjust) && target == units;
    if (target < before) return DebitUnits(c, before - target, source) && target == units;
    return target == units;
  });
}

// ---------------------------------------------------------------- commit

bool Wallet::Commit(const std::function<void()>& body, engine::Durability d) {
  ++P().depth;
  const bool ok = PlayerPrefs::Transaction(body, d);
  if (--P().depth == 0) Flush();
  return ok;
}

void Wallet::SetEnergyRecoveryFinder(EnergyRecovery* (*find)()) { g_findRecovery = find; }

// ---------------------------------------------------------------- owed rewards

namespace {

std::string OwedKey(const std::string& name) { return std::string(Wallet::kOwedPrefix) + name; }

std::optional<Currency> CurrencyNamed(const std::string& s) {
  for (Currency c : {Currency::Gold, Currency::Cash, Currency::Fragment, Currency::Energy})
    if (s == Wallet::Name(c)) return c;
  return std::nullopt;
}

// "gold:900,fragment:9"
std::string EncodeOwed(const std::vector<OwedCredit>& credits) {
  std::string s;
  for (const auto& k : credits) {
    if (!s.empty()) s += ",";
    s += std::string(Wallet::Name(k.currency)) + ":" + std::to_string(k.units);
  }
  return s;
}

std::optional<std::vector<OwedCredit>> DecodeOwed(const std::string& text) {
  std::vector<OwedCredit> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto c = CurrencyNamed(part.substr(0, colon));
    int64_t u = 0;
    if (!c || !ParseI64(part.substr(colon + 1), &u) || u < 0 || u > Wallet::kMaxUnits) return std::nullopt;
    out.push_back({*c, u});
  }
  return out;
}

std::set<std::string> OwedIndex() {
  std::set<std::string> names;
  std::stringstream in(LocalDataTool::GetString(kOwedIndexKey));
  std::string n;
  while (std::getline(in, n, ',')) if (!n.empty()) names.insert(n);
  return names;
}

void WriteOwedIndex(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : ",") + n;
  if (s.empty()) PlayerPrefs::DeleteKey(kOwedIndexKey);
  else LocalDataTool::SetString(kOwedIndexKey, s);
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char ch : name)
    if (!std::isalnum(ch) && ch != '_' && ch != '-' && ch != '.') return false;
  return true;
}

}  // namespace

void Wallet::Owe(const std::string& name, const std::vector<OwedCredit>& credits, const std::string& source) {
  if (!ValidName(name)) {
    engine::Log::Error("wallet: an owed reward needs a plain name; \"" + name + "\" refused, paid at once instead");
    Commit([&] {
      for (const auto& k : credits) CreditUnits(k.currency, k.units, source);
    });
    return;
  }
  Commit([&] {
    if (HasOwed(name)) {
      engine::Log::Warn("wallet: " + name + " was still owed; paid before the new one is kept");
      PayOwed(name, source);
    }
    LocalDataTool::SetString(OwedKey(name), EncodeOwed(credits));
    auto names = OwedIndex();
    names.insert(name);
    WriteOwedIndex(names);
  });
}

std::vector<OwedCredit> Wallet::Owed(const std::string& name) {
  if (!PlayerPrefs::HasKey(OwedKey(name))) return {};
  auto v = DecodeOwed(LocalDataTool::GetString(OwedKey(name)));
  if (!v) {
    engine::Log::Error("wallet: the owed reward " + name + " is unreadable; kept as it is");
    return {};
  }
  return *v;
}

bool Wallet::HasOwed(const std::string& name) { return PlayerPrefs::HasKey(OwedKey(name)); }

bool Wallet::PayOwed(const std::string& name, const std::string& source) {
  if (!HasOwed(name)) return false;
  const std::string text = LocalDataTool::GetString(OwedKey(name));
  const auto credits = DecodeOwed(text);
  if (!credits) {
    // Never guessed at: the record stays for someone to look at, and nothing is paid twice.
    engine::Log::Error("wallet: the owed reward " + name + " (\"" + text + "\") is unreadable; not paid");
    return false;
  }
  Commit([&] {
    for (const auto& k : *credits) CreditUnits(k.currency, k.units, source);
    PlayerPrefs::DeleteKey(OwedKey(name));
    auto names = OwedIndex();
    names.erase(name);
    WriteOwedIndex(names);
  });
  return true;
}

int Wallet::PayAllOwed() {
  int n = 0;
  for (const auto& name : OwedIndex()) {
    const auto credits = Owed(name);
    if (PayOwed(name, name + ":restart")) {
      ++n;
      engine::Log::Info("wallet: the reward owed by " + name + " (" + EncodeOwed(credits) +
                        ") was not paid before the game closed; paid now");
    }
  }
  return n;
}

std::vector<std::string> Wallet::OwedNames() {
  auto s = OwedIndex();
  return {s.begin(), s.end()};
}

// ---------------------------------------------------------------- book

std::optional<Wallet::Book> Wallet::ReadBook(Currency c) {
  if (!PlayerPrefs::HasKey(BookKey(c))) return std::nullopt;
  const std::string text = LocalDataTool::GetString(BookKey(c));
  const std::vector<std::string> f = SplitFields(text, ';');
  Book b;
  if (f.size() != 3 || !ParseI64(f[0], &b.base) || !ParseI64(f[1], &b.in) || !ParseI64(f[2], &b.out))
    return std::nullopt;
  return b;
}

// libFuzzer target: any sequence of debits and refunds the cash-out SDK's handler could be sent (ids,
// currencies and amounts taken from the input) must leave the ledger and the balances consistent: the
// balances never go below zero, each balance equals its start minus what the ledger holds as debited
// and not refunded, and no refund exceeds its debit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "cashout/RedeemLedger.h"
#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "state/Wallet.h"

namespace {

constexpr int kStartGold = 1000000;
constexpr float kStartMoney = 250.0f;

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  double Double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | Byte();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool setUp = [] {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
    return true;
  }();
  (void)setUp;
  engine::PlayerPrefs::OpenInMemory();
  engine::PlayerPrefs::SetInt(Wallet::kGoldKey, kStartGold);
  engine::PlayerPrefs::SetFloat(Wallet::kCashKey, kStartMoney);
  const char* ids[] = {"a", "b", "c", "OC1-1-1772442541501-29e29f81", "bad id", "", "d;e", "x:y"};
  const char* currencies[] = {"token", "coin", "gems", "TOKEN"};
  std::set<std::string> used;
  Reader r{data, size};
  while (r.n > 0) {
    const uint8_t op = r.Byte();
    const std::string id = ids[op % 8];
    const std::string cur = currencies[(op >> 3) % 4];
    double amount = (op & 0x20) ? r.Double() : static_cast<double>(r.Byte()) * 1000.0 + r.Byte() / 100.0;
    if (op & 0x40)
      RedeemLedger::Return(id, cur, amount);
    else
      RedeemLedger::Pay(id, cur, amount);
    used.insert(id);
    if (Wallet::Gold() < 0 || !(Wallet::Cash() >= 0)) __builtin_trap();
  }
  int64_t tokensOut = 0, centsOut = 0;
  for (const std::string& id : used) {
    const auto e = RedeemLedger::Find(id);
    if (!e) continue;
    if (e->returned < 0 || e->returned > e->units || (!e->paid && e->returned)) __builtin_trap();
    if (!e->paid) continue;
    (e->currency == "token" ? tokensOut : centsOut) += e->units - e->returned;
  }
  if (Wallet::Gold() != kStartGold - tokensOut) __builtin_trap();
  if (std::llround(Wallet::Cash() * 100.0) != std::llround(kStartMoney * 100.0) - centsOut) __builtin_trap();
  engine::PlayerPrefs::Close();
  return 0;
}

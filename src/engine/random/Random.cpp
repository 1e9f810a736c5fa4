#include "engine/random/Random.h"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine {

// ---- RandomSource helpers ----

int32_t RandomSource::Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Modulo with rejection: words in the last, partial block of `span` values are redrawn, so every
  // result is equally likely. `limit` is 2^32 - (2^32 mod span); 0 stands for 2^32 (no rejection).
  const uint32_t limit = static_cast<uint32_t>(0x100000000ull - (0x100000000ull % span));
  uint32_t w = NextU32();
  while (limit != 0 && w >= limit) w = NextU32();
  return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + w % span);
}

float RandomSource::RangeF(float minInclusive, float maxInclusive) {
  const double u = static_cast<double>(NextU32()) / 4294967295.0;  // [0, 1], both ends reachable
  const double a = minInclusive, b = maxInclusive;
  const double v = a + (b - a) * u;
  const float lo = std::min(minInclusive, maxInclusive), hi = std::max(minInclusive, maxInclusive);
  return std::clamp(static_cast<float>(v), lo, hi);
}

double RandomSource::Unit() { return static_cast<double>(NextU32()) * 0x1p-32; }

// ---- EngineGenerator: xoshiro128** ----

namespace {
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
inline uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

EngineGenerator::EngineGenerator(uint64_t seed) { Seed(seed); }

void EngineGenerator::Seed(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix64(x), b = SplitMix64(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state never leaves zero
}

uint32_t EngineGenerator::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

// ---- CryptoSource ----

uint32_t CryptoSource::NextU32() {
  unsigned char b[4];
  if (RAND_bytes(b, sizeof b) != 1) {
    // No working CSPRNG means the platform is broken; carrying on with predictable draws would be worse.
    std::fprintf(stderr, "fatal: RAND_bytes failed (OpenSSL error %lu); no secure random source\n", ERR_get_error());
    std::abort();
  }
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// ---- ScriptedSource ----

ScriptedSource::ScriptedSource(std::vector<uint32_t> words, uint64_t fallbackSeed)
    : words_(words.begin(), words.end()), fallback_(fallbackSeed) {}

uint32_t ScriptedSource::NextU32() {
  std::lock_guard<std::mutex> lock(mu_);
  if (words_.empty()) return fallback_.NextU32();
  uint32_t w = words_.front();
  words_.pop_front();
  return w;
}

void ScriptedSource::Push(uint32_t word) {
  std::lock_guard<std::mutex> lock(mu_);
  words_.push_back(word);
}

size_t ScriptedSource::Remaining() const {
  std::lock_guard<std::mutex> lock(mu_);
  return words_.size();
}

// ---- Random: the installed sources ----

namespace {
// Crypto() and Engine() hand out references, so every installed source is kept alive for the rest of
// the process (a reader may still hold the previous one while a test installs the next). Readers go
// through an atomic pointer and take no lock.
class Slot {
 public:
  explicit Slot(std::shared_ptr<RandomSource> dft) : default_(std::move(dft)), active_(default_.get()) {}
  RandomSource& Get() { return *active_.load(std::memory_order_acquire); }
  void Install(std::shared_ptr<RandomSource> src) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!src) src = default_;
    if (src != default_ && std::find(kept_.begin(), kept_.end(), src) == kept_.end()) kept_.push_back(src);
    active_.store(src.get(), std::memory_order_release);
  }

 private:
  std::mutex mu_;
  std::shared_ptr<RandomSource> default_;
  std::vector<std::shared_ptr<RandomSource>> kept_;
  std::atomic<RandomSource*> active_;
};

Slot& CryptoSlot() {
  static Slot s(std::make_shared<CryptoSource>());
  return s;
}
Slot& EngineSlot() {
  static Slot s([] {
    CryptoSource c;
    const uint64_t seed = static_cast<uint64_t>(c.NextU32()) << 32 | c.NextU32();
    return std::make_shared<EngineGenerator>(seed);
  }());
  return s;
}
}  // namespace

RandomSource& Random::Crypto() { return CryptoSlot().Get(); }
RandomSource& Random::Engine() { return EngineSlot().Get(); }
void Random::InstallCrypto(std::shared_ptr<RandomSource> src) { CryptoSlot().Install(std::move(src)); }
void Random::InstallEngine(std::shared_ptr<RandomSource> src) { EngineSlot().Install(std::move(src)); }

}  // namespace engine

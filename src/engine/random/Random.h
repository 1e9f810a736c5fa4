// Random sources.
//
// Two sources, both replaceable by a scripted source in tests:
//  - Random::Crypto(): the OS CSPRNG (OpenSSL RAND_bytes) for draws the game wants unpredictable (seeds,
//    nonces).
//  - Random::Engine(): the engine's generator (a seedable 64-bit PRNG) for everything else.
// A source yields uniformly distributed 32-bit words; helpers build ranges on top.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual uint32_t NextU32() = 0;
  // Uniform integer in [minInclusive, maxExclusive). Returns minInclusive when the range is empty (and
  // then draws nothing). One word w gives minInclusive + w % span; the few words of the last, partial
  // block (w >= 2^32 - 2^32 % span) are redrawn, so a scripted word k < span yields minInclusive + k.
  int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  // Uniform float in [minInclusive, maxInclusive], from one word: 0 gives min, 0xFFFFFFFF gives max.
  float RangeF(float minInclusive, float maxInclusive);
  // Uniform in [0, 1), from one word: w / 2^32.
  double Unit();
};

// xoshiro128** seeded through splitmix64. Deterministic for a seed. Not thread-safe (main thread).
class EngineGenerator : public RandomSource {
 public:
  explicit EngineGenerator(uint64_t seed);
  uint32_t NextU32() override;
  void Seed(uint64_t seed);
  // Its whole state as one number (a recording's checkpoints compare it).
  uint64_t StateDigest() const {
    return (static_cast<uint64_t>(s_[0]) << 32 | s_[1]) ^ ((static_cast<uint64_t>(s_[2]) << 32 | s_[3]) * 0x9e3779b97f4a7c15ULL);
  }

 private:
  uint32_t s_[4];
};

// OpenSSL RAND_bytes. Thread-safe.
class CryptoSource : public RandomSource {
 public:
  uint32_t NextU32() override;
};

// Plays back scripted words in order; when the script runs out it falls back to a fixed generator,
// so a test that scripts only the draws it cares about still runs. Thread-safe.
class ScriptedSource : public RandomSource {
 public:
  explicit ScriptedSource(std::vector<uint32_t> words = {}, uint64_t fallbackSeed = 1);
  uint32_t NextU32() override;
  void Push(uint32_t word);
  size_t Remaining() const;

 private:
  mutable std::mutex mu_;
  std::deque<uint32_t> words_;
  EngineGenerator fallback_;
};

class Random {
 public:
  static RandomSource& Crypto();
  static RandomSource& Engine();
  // Install replacements (tests, `--seed`). Pass nullptr to restore the default. Main thread, at start-up.
  // The defaults are a CryptoSource and an EngineGenerator seeded from the CSPRNG. Installing is
  // thread-safe, and a source once installed stays alive until exit, so references handed out by
  // Crypto()/Engine() never dangle.
  static void InstallCrypto(std::shared_ptr<RandomSource> src);
  static void InstallEngine(std::shared_ptr<RandomSource> src);
};

}  // namespace engine

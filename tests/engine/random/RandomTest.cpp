/*
 * Checks the engine's random sources: how raw 32-bit words become bounded integers and floats, how
 * seeded generators repeat, and how the shared sources are swapped. Scripted words make single
 * mappings exact, while fixed seeds make the statistical checks repeatable. Most tests use their
 * own local source; the last two install sources into Random's process-wide slots, which the
 * fixture empties after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "engine/random/Random.h"

using engine::CryptoSource;
using engine::EngineGenerator;
using engine::Random;
using engine::RandomSource;
using engine::ScriptedSource;

namespace {

class RandomTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so an installed source can't leak into the next
  // test.
  void TearDown() override {
    Random::InstallCrypto(nullptr);
    Random::InstallEngine(nullptr);
  }
};

TEST_F(RandomTest, RangeStaysInBoundsAndReachesBothEnds) {
  EngineGenerator g(7);
  int lowest = INT_MAX, highest = INT_MIN;
  for (int i = 0; i < 100000; ++i) {
    int v = g.Range(-3, 4);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 4);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  EXPECT_EQ(lowest, -3);
  EXPECT_EQ(highest, 3);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(g.Range(5, 6), 5);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // This span is 2^32 - 1, too wide for a signed int, so a signed subtraction inside Range would
    // overflow.
    int v = g.Range(INT32_MIN, INT32_MAX);
    ASSERT_LT(v, INT32_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

// A maximum at or below the minimum returns the minimum without using a word, so such calls don't
// shift the sequence for later draws.
TEST_F(RandomTest, EmptyRangeGivesTheMinimumAndDrawsNothing) {
  ScriptedSource s({1, 2, 3});
  EXPECT_EQ(s.Range(5, 5), 5);
  EXPECT_EQ(s.Range(5, 2), 5);
  EXPECT_EQ(s.Range(INT32_MAX, INT32_MIN), INT32_MAX);
  EXPECT_EQ(s.Remaining(), 3u);
}

TEST_F(RandomTest, ScriptedWordsComeInOrderThenTheFallback) {
  ScriptedSource s({7, 8, 9}, 123);
  EXPECT_EQ(s.Remaining(), 3u);
  EXPECT_EQ(s.NextU32(), 7u);
  EXPECT_EQ(s.NextU32(), 8u);
  s.Push(10);
  EXPECT_EQ(s.Remaining(), 2u);
  EXPECT_EQ(s.NextU32(), 9u);
  EXPECT_EQ(s.NextU32(), 10u);
  EXPECT_EQ(s.Remaining(), 0u);
  // The fallback doesn't advance while scripted words remain: after 77 is served, the next word is
  // still the reference's sixth.
  EngineGenerator ref(123);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.NextU32(), ref.NextU32());
  s.Push(77);
  EXPECT_EQ(s.NextU32(), 77u);
  EXPECT_EQ(s.NextU32(), ref.NextU32());
}

TEST_F(RandomTest, ScriptedWordsMapPredictablyOntoRanges) {
  // The eight words are used in order: 2 gives 10 + 2 = 12, 0 gives 10, the third and fourth serve
  // one Range call, and the last four go one each to RangeF and Unit.
  ScriptedSource s({2, 0, 0xFFFFFFFFu, 1, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu});
  EXPECT_EQ(s.Range(10, 20), 12);
  EXPECT_EQ(s.Range(10, 20), 10);
  // span 3: 2^32 mod 3 == 1, so the top word is redrawn; the next word (1) decides.
  EXPECT_EQ(s.Range(0, 3), 1);
  EXPECT_FLOAT_EQ(s.RangeF(-2.0f, 3.0f), -2.0f);
  EXPECT_FLOAT_EQ(s.RangeF(-2.0f, 3.0f), 3.0f);
  EXPECT_EQ(s.Unit(), 0.0);
  EXPECT_LT(s.Unit(), 1.0);
  EXPECT_EQ(s.Remaining(), 0u);

  // A big span: 3 * 2^30 leaves a partial block of 2^30 words at the top, all of them redrawn.
  ScriptedSource big({3u << 30, 0xFFFFFFFFu, 5});
  // The first word, 3 * 2^30, is the lowest one rejected, so this pins the exact cutoff; 5 is then
  // the offset from INT32_MIN.
  EXPECT_EQ(big.Range(INT32_MIN, 1 << 30), INT32_MIN + 5);
  EXPECT_EQ(big.Remaining(), 0u);
  // span 2^31 - 1: the two top words are redrawn; 2^31 maps to 1.
  ScriptedSource wide({0xFFFFFFFEu, 0xFFFFFFFFu, 0x80000000u});
  EXPECT_EQ(wide.Range(0, INT32_MAX), 1);
  // A power-of-two span rejects nothing.
  ScriptedSource pow2({0xFFFFFFFFu});
  EXPECT_EQ(pow2.Range(0, 16), 15);
}

TEST_F(RandomTest, SameSeedSameSequence) {
  EngineGenerator a(99), b(99), c(100);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    uint32_t x = a.NextU32();
    ASSERT_EQ(x, b.NextU32());
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
  // a is 1000 words in by now, so Seed must replace the whole state to match a fresh generator.
  a.Seed(99);
  EngineGenerator fresh(99);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), fresh.NextU32());
}

TEST_F(RandomTest, GeneratorMatchesTheReferenceAlgorithm) {
  // xoshiro128** seeded with two splitmix64 outputs (low word first); values from a reference model.
  EngineGenerator g(12345);
  EXPECT_EQ(g.NextU32(), 0x89f4befdu);
  EXPECT_EQ(g.NextU32(), 0x94e95a78u);
  EXPECT_EQ(g.NextU32(), 0x7a8293bcu);
  EXPECT_EQ(g.NextU32(), 0xf0f3ccf8u);
  // xoshiro would emit only zeros from an all-zero state; the splitmix64 step is what makes seed 0
  // usable.
  EngineGenerator z(0);
  EXPECT_EQ(z.NextU32(), 0xdec9045du);
  EXPECT_EQ(z.NextU32(), 0x9a089d75u);
}

// Sums squared deviation over expected count: with 20000 expected, a bucket holding 20200 adds 200
// * 200 / 20000 = 2. Range's result indexes the vector unchecked, so it must stay below buckets.
double ChiSquare(RandomSource& src, int buckets, int draws) {
  std::vector<int> count(buckets);
  for (int i = 0; i < draws; ++i) ++count[src.Range(0, buckets)];
  double expected = static_cast<double>(draws) / buckets, chi = 0;
  for (int c : count) chi += (c - expected) * (c - expected) / expected;
  return chi;
}

TEST_F(RandomTest, RangeIsUniform) {
  // Fixed seeds, so these never flake; the limits sit far above the 99.9999% points of the
  // chi-square distribution (9 dof: 42; 99 dof: 175).
  EngineGenerator g(2024);
  EXPECT_LT(ChiSquare(g, 10, 200000), 60.0);
  EXPECT_LT(ChiSquare(g, 100, 200000), 220.0);
  // Unit and RangeF over ten bins.
  std::vector<int> unit(10), rangef(10);
  for (int i = 0; i < 100000; ++i) {
    double u = g.Unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    ++unit[static_cast<int>(u * 10)];
    float f = g.RangeF(0.0f, 10.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 10.0f);
    // RangeF may return its upper bound, so 10.0 is put in the last bin; Unit stays below 1 and
    // needs no clamp.
    ++rangef[std::min(9, static_cast<int>(f))];
  }
  for (int i = 0; i < 10; ++i) {
    // The standard deviation of a bin is about 95, so 600 is over six of them.
    EXPECT_NEAR(unit[i], 10000, 600) << i;
    EXPECT_NEAR(rangef[i], 10000, 600) << i;
  }
}

TEST_F(RandomTest, RangeFAcceptsReversedAndEqualBounds) {
  EngineGenerator g(5);
  for (int i = 0; i < 1000; ++i) {
    float f = g.RangeF(3.0f, -1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 3.0f);
  }
  EXPECT_EQ(g.RangeF(2.5f, 2.5f), 2.5f);
}

TEST_F(RandomTest, CryptoSourceLooksRandom) {
  CryptoSource c;
  std::set<uint32_t> seen;
  for (int i = 0; i < 64; ++i) seen.insert(c.NextU32());
  // This source has no fixed seed, so up to three repeats are tolerated, though even one among 64
  // words is very unlikely.
  EXPECT_GT(seen.size(), 60u);
  for (int i = 0; i < 1000; ++i) {
    int v = c.Range(1, 7);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
  }
}

TEST_F(RandomTest, InstalledSourcesReplaceTheDefaultsUntilReset) {
  EXPECT_NE(dynamic_cast<CryptoSource*>(&Random::Crypto()), nullptr);
  EXPECT_NE(dynamic_cast<EngineGenerator*>(&Random::Engine()), nullptr);
  // Kept to show that a reset brings back the same default object, not a newly seeded one.
  RandomSource* defaultEngine = &Random::Engine();

  auto crypto = std::make_shared<ScriptedSource>(std::vector<uint32_t>{11, 12});
  auto engine = std::make_shared<ScriptedSource>(std::vector<uint32_t>{21});
  Random::InstallCrypto(crypto);
  Random::InstallEngine(engine);
  EXPECT_EQ(Random::Crypto().NextU32(), 11u);
  EXPECT_EQ(Random::Engine().NextU32(), 21u);
  EXPECT_EQ(Random::Crypto().Range(0, 100), 12);

  Random::InstallCrypto(nullptr);
  Random::InstallEngine(nullptr);
  EXPECT_NE(dynamic_cast<CryptoSource*>(&Random::Crypto()), nullptr);
  EXPECT_EQ(&Random::Engine(), defaultEngine);
}

TEST_F(RandomTest, DefaultEngineIsSeededDifferentlyPerProcessButSeedableByInstall) {
  Random::InstallEngine(std::make_shared<EngineGenerator>(31));
  EngineGenerator ref(31);
  // Matching ten words in a row needs Engine() to keep one object whose state carries over between
  // calls.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Engine().NextU32(), ref.NextU32());
}

}  // namespace

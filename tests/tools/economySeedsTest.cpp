// The economy report's session seeds: every (run seed, player, day, session) in the options' ranges gets
// its own seed — the corners of the ranges, and the neighbours where a packing of decimal digits (the
// report's old seed * 1000 + day * 10 + session) collided — and anything outside the ranges is refused.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "../../tools/economy/Seeds.h"

namespace {

TEST(EconomySeeds, DistinctAcrossTheRangesAndRefusedOutsideThem) {
  using economy::SessionSeed;
  std::set<uint64_t> seen;
  size_t tuples = 0;
  for (uint64_t run : {uint64_t{0}, uint64_t{1}, uint64_t{2}, economy::kMaxRunSeed})
    for (int player : {0, 1, 99, 100, 99999, 100000, economy::kMaxPlayers})
      for (int day : {0, 1, 9, 10, 99, 100, 101, economy::kMaxDays})
        for (int session = 0; session < economy::kMaxSessions; ++session) {
          uint64_t s = 0;
          ASSERT_TRUE(SessionSeed(run, player, day, session, s));
          seen.insert(s);
          ++tuples;
        }
  EXPECT_EQ(seen.size(), tuples) << "two tuples shared a seed";
  uint64_t s = 7;
  for (auto [run, player, day, session] :
       {std::tuple{economy::kMaxRunSeed + 1, 0, 0, 0}, std::tuple{uint64_t{0}, economy::kMaxPlayers + 1, 0, 0},
        std::tuple{uint64_t{0}, -1, 0, 0}, std::tuple{uint64_t{0}, 0, economy::kMaxDays + 1, 0},
        std::tuple{uint64_t{0}, 0, 0, economy::kMaxSessions}}) {
    EXPECT_FALSE(SessionSeed(run, player, day, session, s));
    EXPECT_EQ(s, 7u) << "a refused tuple leaves the output alone";
  }
  // Neighbouring tuples get unrelated seeds (the mixer spreads a one-bit change over the word).
  uint64_t a = 0, b = 0;
  SessionSeed(1, 0, 0, 0, a);
  SessionSeed(1, 0, 0, 1, b);
  EXPECT_GE(__builtin_popcountll(a ^ b), 16);
}

}  // namespace

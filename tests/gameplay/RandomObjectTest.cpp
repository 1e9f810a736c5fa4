// The weighted draws every table goes through: the chance test's exact odds, uniform integers, the
// weighted pick's (deliberately non-proportional) odds, the random cycle, arc overlap, and reading
// table entries from content. The crypto source is a fixed-seed generator so the odds never flake.
#include "gameplay/RandomObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

#include "harness/Harness.h"
#include "foundation/GameTools.h"

namespace {

// Two separately seeded sources are installed because the code under test uses both: the chance
// tests draw from the crypto source, the random cycle from the engine generator. The destructor
// passes nullptr for both so that the fixed sequences do not carry over into other tests.
class RandomDrawTest : public ::testing::Test {
 protected:
  RandomDrawTest() {
    engine::Random::InstallCrypto(std::make_shared<engine::EngineGenerator>(20240601));
    engine::Random::InstallEngine(std::make_shared<engine::EngineGenerator>(77));
  }
  ~RandomDrawTest() override {
    engine::Random::InstallCrypto(nullptr);
    engine::Random::InstallEngine(nullptr);
  }
};

// Each call uses up one scripted word and reads it as a signed 32-bit number, so 0xFFFFFFFE comes
// back as -2 and the next call gets 7.
TEST_F(RandomDrawTest, SeedIsFourCryptoBytesLittleEndian) {
  engine::Random::InstallCrypto(std::make_shared<engine::ScriptedSource>(std::vector<uint32_t>{0xFFFFFFFEu, 7u}));
  EXPECT_EQ(GameTools::GetRandomSeed(), -2);
  EXPECT_EQ(GameTools::GetRandomSeed(), 7);
}

// The expected shares fit a draw r from 1 to max that hits when r < pr: for 125 in 1000 the hits
// are 1 to 124, hence 0.124. With pr equal to max that rule would give 99 in 100, so the certain
// hit is a case of its own. A tolerance of 0.0 demands the exact count, which suits the rows that
// can never or always hit.
TEST_F(RandomDrawTest, ChanceTestOddsArePrMinusOneOverMax) {
  struct Case {
    float pr;
    int max;
    int draws;
    double expected;
    double tolerance;
  } cases[] = {
      {50, 100, 200000, 0.49, 0.004},       // 49 in 100: an off-by-one would show 0.50
      {25, 100, 200000, 0.24, 0.004},
      {125, 1000, 2000000, 0.124, 0.0005},
      {100, 100, 1000, 1.0, 0.0},            // pr == max: always, without a draw
      {1, 100, 100000, 0.0, 0.0},            // r < 1 never holds
      {0, 100, 100000, 0.0, 0.0},
      {99, 100, 200000, 0.98, 0.003},
  };
  for (const Case& c : cases) {
    int hits = 0;
    for (int i = 0; i < c.draws; ++i) hits += GameTools::GetRandomResult(c.pr, c.max);
    EXPECT_NEAR(static_cast<double>(hits) / c.draws, c.expected, c.tolerance) << c.pr << " in " << c.max;
  }
}

TEST_F(RandomDrawTest, ChanceTestWithPrEqualMaxDrawsNothing) {
  auto script = std::make_shared<engine::ScriptedSource>(std::vector<uint32_t>{1, 2, 3});
  engine::Random::InstallCrypto(script);
  EXPECT_TRUE(GameTools::GetRandomResult(100, 100));
  // All three words are left, which shows that the certain hit returns before it asks for a seed
  // and so does not shift the draws that follow it.
  EXPECT_EQ(script->Remaining(), 3u);
  GameTools::GetRandomResult(50, 100);
  EXPECT_EQ(script->Remaining(), 2u);  // one seed per draw
}

TEST_F(RandomDrawTest, UniformIntegerBothEndsInclusive) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(GameTools::GetRandomByTween(3, 3), 3);
  // A range that ends one below its start holds no integer, and the lower bound comes back instead
  // of an error.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(GameTools::GetRandomByTween(5, 4), 5);  // max == min - 1
  std::map<int, int> seen;
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++seen[GameTools::GetRandomByTween(2, 4)];
  ASSERT_EQ(seen.size(), 3u);
  for (auto& [v, n] : seen) {
    EXPECT_GE(v, 2);
    EXPECT_LE(v, 4);
    EXPECT_NEAR(static_cast<double>(n) / draws, 1.0 / 3, 0.01) << v;
  }
  std::map<int, int> wide;
  for (int i = 0; i < 20000; ++i) ++wide[GameTools::GetRandomByTween(-3, 6)];
  // The map is ordered by key, so its first and last entries are the smallest and largest values
  // drawn. Ten distinct keys from -3 to 6 then mean that no value between them was missed.
  EXPECT_EQ(wide.begin()->first, -3);
  EXPECT_EQ(wide.rbegin()->first, 6);
  EXPECT_EQ(wide.size(), 10u);
}

// The count serves as the identity of an entry in these tests, so a picked entry can be traced
// back to its place in the table.
RandomReward Entry(int weight, int count) {
  RandomReward r;
  r.Weight = weight;
  r.RewardCount = count;
  return r;
}

std::vector<int> Counts(const std::vector<RandomReward>& list) {
  std::vector<int> out;
  for (auto& r : list) out.push_back(r.RewardCount);
  return out;
}

TEST_F(RandomDrawTest, WeightedPickReturnsTheTableItselfWhenCountCoversIt) {
  const std::vector<RandomReward> table = {Entry(0, 1), Entry(5, 2), Entry(9, 3)};
  // With three entries, a count of 3 or 4 covers the table, and -1 and 0 are treated the same way.
  // No draw decides the result: the order is kept and the entry of weight 0 stays in, although it
  // could never win a real pick.
  for (int count : {-1, 0, 3, 4}) EXPECT_EQ(Counts(GameTools::GetRandomList(table, count)), (std::vector<int>{1, 2, 3})) << count;
  const std::vector<RandomReward> single = {Entry(0, 42)};  // even a weight-0 entry
  EXPECT_EQ(Counts(GameTools::GetRandomList(single, 1)), std::vector<int>{42});
}

// The shares fit a score of weight plus a uniform draw over as many values as the weights add up
// to, with the highest score winning. Equal weights cancel out, which leaves each of four entries
// a quarter. Under such a score an entry of weight 0 could still win now and then, so the first
// row checks that it is kept out altogether.
TEST_F(RandomDrawTest, WeightedPickOdds) {
  struct Case {
    const char* name;
    std::vector<RandomReward> table;
    std::vector<double> share;  // expected share of each entry winning
    double tolerance;
  } cases[] = {
      {"zero weight never wins, ties fall either way", {Entry(0, 0), Entry(5, 1), Entry(5, 2)}, {0.0, 0.5, 0.5}, 0.01},
      // 90/10 over a sum of 100: the lighter wins when its draw beats the heavier's by more than 80
      // (190 of 10000 pairs) plus half the 20 ties: 2 in 100, in either order, not the proportional 10.
      {"heavy first: lighter wins 2 in 100", {Entry(90, 0), Entry(10, 1)}, {0.98, 0.02}, 0.0025},
      {"light first: lighter wins 2 in 100", {Entry(10, 0), Entry(90, 1)}, {0.02, 0.98}, 0.0025},
      {"equal weights, equal odds", {Entry(3, 0), Entry(3, 1), Entry(3, 2), Entry(3, 3)}, {0.25, 0.25, 0.25, 0.25}, 0.01},
  };
  const int draws = 200000;
  for (const Case& c : cases) {
    std::vector<int> wins(c.table.size(), 0);
    for (int i = 0; i < draws; ++i) {
      auto pick = GameTools::GetRandomList(c.table, 1);
      ASSERT_EQ(pick.size(), 1u) << c.name;
      // In each table above the RewardCount of an entry equals its index, so it can index the
      // tally directly.
      ++wins[pick[0].RewardCount];
    }
    for (size_t e = 0; e < wins.size(); ++e)
      EXPECT_NEAR(static_cast<double>(wins[e]) / draws, c.share[e], c.tolerance) << c.name << ", entry " << e;
  }
}

// Four of the five entries have a weight, so a pick of three must choose among them. The counts 0
// to 4 are all different, so a repeated count would mean that the same entry was picked twice.
TEST_F(RandomDrawTest, WeightedPickOfSeveralIsDistinct) {
  const std::vector<RandomReward> table = {Entry(1, 0), Entry(2, 1), Entry(3, 2), Entry(0, 3), Entry(4, 4)};
  for (int i = 0; i < 2000; ++i) {
    auto pick = Counts(GameTools::GetRandomList(table, 3));
    ASSERT_EQ(pick.size(), 3u);
    // Both checks below need sorted input: adjacent_find sees only neighbouring duplicates, and
    // binary_search relies on the order.
    std::sort(pick.begin(), pick.end());
    EXPECT_TRUE(std::adjacent_find(pick.begin(), pick.end()) == pick.end());
    EXPECT_FALSE(std::binary_search(pick.begin(), pick.end(), 3));  // weight 0
  }
}

TEST_F(RandomDrawTest, RandomCycleFromTheEngineGenerator) {
  // Scripted engine words make each swap visible: word k picks slot i + k.
  struct Case {
    std::vector<uint32_t> words;
    std::vector<int> result;
  } cases[] = {{{0, 0}, {2, 3, 1}}, {{1, 0}, {3, 1, 2}}};
  // With i starting at 1, slot i - 1 is swapped with the slot picked. Words {1, 0} pick slot 2
  // first, turning 1,2,3 into 3,2,1, then slot 2 again, giving 3,1,2. Since the pick starts at i,
  // a slot is never swapped with itself.
  for (const Case& c : cases) {
    engine::Random::InstallEngine(std::make_shared<engine::ScriptedSource>(c.words));
    std::vector<int> a = {1, 2, 3};
    GameTools::GetDisorderBytes(a);
    EXPECT_EQ(a, c.result);
  }
}

TEST_F(RandomDrawTest, RandomCycleNeverLeavesAFixedPoint) {
  // A single element has nothing to trade places with, so it is the one length that keeps its
  // fixed point; the loop below therefore starts at 2.
  std::vector<int> one = {5};
  GameTools::GetDisorderBytes(one);
  EXPECT_EQ(one, std::vector<int>{5});

  std::map<std::vector<int>, int> threes;
  for (int n = 2; n <= 8; ++n) {
    for (int trial = 0; trial < 500; ++trial) {
      std::vector<int> a(n);
      // Filling each slot with its own index lets the shuffled array be read as a permutation,
      // where a[at] == at is an element that did not move.
      std::iota(a.begin(), a.end(), 0);
      GameTools::GetDisorderBytes(a);
      // One cycle through every element: following a from 0 returns to 0 only after n steps.
      int at = 0, steps = 0;
      // The bound on steps ends the walk even if the array leads into a loop that never passes
      // through 0; steps would then be n + 1 and the check after the loop would fail.
      do {
        ASSERT_NE(a[at], at) << "fixed point at " << at << " (n=" << n << ")";
        at = a[at];
        ++steps;
      } while (at != 0 && steps <= n);
      EXPECT_EQ(steps, n) << "n=" << n;
      if (n == 3) ++threes[a];
    }
  }
  EXPECT_EQ(threes.size(), 2u);  // [1,2,0] and [2,0,1], both reached
}

TEST_F(RandomDrawTest, OverlapOfOpenArcs) {
  struct Case {
    int l1, r1, l2, r2;
    bool overlap;
  } cases[] = {
      {10, 20, 20, 30, false}, {10, 21, 20, 30, true}, {20, 30, 10, 20, false}, {0, 100, 40, 50, true},
      {40, 50, 0, 100, true},  {5, 15, 5, 15, true},   {0, 10, 11, 20, false},  {-10, 5, 0, 3, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameTools::IsOverlap(c.l1, c.r1, c.l2, c.r2), c.overlap) << c.l1 << "," << c.r1 << " / " << c.l2 << "," << c.r2;
}

// ---- entries read from content ----

class RandomTableContentTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
};

TEST_F(RandomTableContentTest, ReadsEveryEntryType) {
  engine::GameObject* slot = engine::GameObject::Create("Slot3");
  engine::ContentContext ctx("test", nullptr);
  // Registers the object under the name that the wheel entry's path refers to, so that the
  // reference has something to resolve to.
  ctx.SetSelf(slot, "Slot3");
  const auto j = nlohmann::json::parse(R"({
    "rewards": [{"Weight": 4, "RewardCount": 2, "RewardType": 1}, {"RewardCount": 1}],
    "chest":   [{"Weight": 1, "type": 2, "amount": 0.05}],
    "wheel":   [{"Weight": 7, "type": 1, "obj": {"path": "Slot3"}, "value": 300, "angleZ": 45}],
    "mul":     [{"Weight": 2, "multiple": 1.5}]
  })");
  std::vector<RandomReward> rewards;
  std::vector<SpLevelRewardItem> chest;
  std::vector<WheelRewardItem> wheel;
  std::vector<MultipleConfig> mul;
  ReadRandomTable(j, "rewards", ctx, rewards);
  ReadRandomTable(j, "chest", ctx, chest);
  ReadRandomTable(j, "wheel", ctx, wheel);
  ReadRandomTable(j, "mul", ctx, mul);
  // References are bound here, after every table has been read, so the check on the wheel entry's
  // obj has to come after this call.
  ctx.ResolveAll();

  ASSERT_EQ(rewards.size(), 2u);
  EXPECT_EQ(rewards[0].Weight, 4);
  EXPECT_EQ(rewards[0].RewardCount, 2);
  EXPECT_EQ(rewards[0].RewardType, 1);
  EXPECT_EQ(rewards[1].Weight, 0);  // absent: never wins
  ASSERT_EQ(chest.size(), 1u);
  EXPECT_EQ(chest[0].type, ItemType::Money);
  EXPECT_FLOAT_EQ(chest[0].amount, 0.05f);
  ASSERT_EQ(wheel.size(), 1u);
  EXPECT_EQ(wheel[0].obj.Get(), slot);
  EXPECT_EQ(wheel[0].angleZ, 45);
  EXPECT_FLOAT_EQ(wheel[0].value, 300);
  ASSERT_EQ(mul.size(), 1u);
  EXPECT_FLOAT_EQ(mul[0].multiple, 1.5f);
}

// In order, the inputs are a negative weight, a weight that is not a number, a type outside the
// enum, a table that is not an array and an entry that is not an object. Each must throw rather
// than fall back to a default, unlike an absent Weight, which reads as 0.
TEST_F(RandomTableContentTest, BadEntriesAreContentErrors) {
  engine::ContentContext ctx("test", nullptr);
  const char* bad[] = {
      R"({"t": [{"Weight": -1}]})",
      R"({"t": [{"Weight": "heavy"}]})",
      R"({"t": [{"type": 9}]})",
      R"({"t": {"Weight": 1}})",
      R"({"t": [3]})",
  };
  for (const char* text : bad) {
    std::vector<SpLevelRewardItem> t;
    EXPECT_THROW(ReadRandomTable(nlohmann::json::parse(text), "t", ctx, t), engine::ContentError) << text;
  }
}

}  // namespace

// The fragment exchange: the balance, the prize list and its three answers; nothing is ever spent.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "rewards/FragmentLayer.h"
#include "rewards/FragmentPrizes.h"
#include "rewards/RewardsFixture.h"
#include "state/GCache.h"

namespace rewardstest {
namespace {

// One case: the balance, whether a prize is picked, and the answer expected for them.
struct Answer {
  int fragments;
  bool picked;
  const char* message;
};
// Gives the case a readable name in failure output, and must share Answer's namespace to be found.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.fragments << (a.picked ? " picked" : " none"); }
class FragmentLayerAnswers : public RewardsFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(FragmentLayerAnswers, AnswersAndLeavesTheBalance) {
  const Answer& c = GetParam();
  GCache::AddFragmentCount(c.fragments);
  FragmentLayer* l = Open<FragmentLayer>("FragmentLayer");
  ASSERT_NE(l, nullptr);
  h.Step();
  EXPECT_EQ(Text(l->gameObject(), "Bg/text_fragment"), std::to_string(c.fragments));
  ASSERT_TRUE(l->toggleGroup);
  const auto& tiles = l->toggleGroup->toggles();
  ASSERT_EQ(tiles.size(), FragmentPrizes::All().size()) << "one tile per prize";
  EXPECT_FALSE(l->toggleGroup->AnyTogglesOn()) << "nothing picked at first";
  if (c.picked) tiles.back()->SetIsOn(true);
  EXPECT_EQ(l->RedeemAnswer(), c.message);
  Click(l->gameObject(), "Bg/btn_redeem");
  h.Step();
  EXPECT_EQ(GCache::FragmentCount(), c.fragments);
  EXPECT_NE(OpenDialog("FragmentLayer"), nullptr);
}

// A missing pick is tried with enough fragments, so only the pick can cause that answer. 999 and
// 1000 sit on either side of the cost, which shows that exactly the cost is enough.
INSTANTIATE_TEST_SUITE_P(Cases, FragmentLayerAnswers,
                         ::testing::Values(Answer{1500, false, "Silahkan Pilih"},
                                           Answer{999, true, "Fragmen tidak cukup untuk penukaran"},
                                           Answer{1000, true, "Penukaran fragmen belum tersedia"},
                                           Answer{1500, true, "Penukaran fragmen belum tersedia"}));

TEST(FragmentPrizeTable, NamesThePrizesAndTheirCost) {
  EXPECT_EQ(FragmentPrizes::Cost(), 1000);
  ASSERT_GE(FragmentPrizes::All().size(), 2u);
  for (const FragmentPrize& p : FragmentPrizes::All()) {
    EXPECT_FALSE(p.name.empty());
    EXPECT_FALSE(p.sprite.empty());
  }
}

}  // namespace
}  // namespace rewardstest

// The rolling counter: steps sized to the whole change, digits rolled in place, the end value exact.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/UIText.h"
#include "gameplay/NumberJump.h"
#include "harness/Harness.h"

namespace {


// A three-digit meter: each digit slot holds a shown label and a spare.
NumberJump* MakeMeter(int digits = 3) {
  auto* root = engine::GameObject::Create("meter", nullptr, true);
  auto* jump = root->AddComponent<NumberJump>();
  // Slot 0 is the ones digit, slot 1 the tens and so on. The same index in both lists means the
  // same slot.
  for (int k = 0; k < digits; ++k) {
    auto* slot = engine::GameObject::Create("slot" + std::to_string(k), root->transform(), true);
    auto* a = engine::GameObject::Create("a", slot->transform(), true)->AddComponent<engine::UIText>();
    auto* b = engine::GameObject::Create("b", slot->transform(), true)->AddComponent<engine::UIText>();
    jump->_numbers.push_back(a);
    jump->_unactiveNumbers.push_back(b);
  }
  return jump;
}

// What the meter reads: the shown label of each slot, most significant first.
std::string Reads(NumberJump* j) {
  std::string s;
  // The test runs before the decrement, so the unsigned index goes from the last slot down to 0
  // without wrapping. A blank label becomes a space to keep the columns, so 0 on three digits
  // reads as two spaces and a 0.
  for (size_t k = j->_numbers.size(); k-- > 0;) s += j->_numbers[k]->text.empty() ? " " : j->_numbers[k]->text;
  return s;
}

}  // namespace

TEST(NumberJump, StepIsTheChangeOverTheStepsRoundedUpAndNeverZero) {
  engine::test::Harness h;
  NumberJump* j = MakeMeter();
  struct Case {
    int64_t from, to, step;
  };
  // 1.5 s at 0.05 s per step: 30 steps.
  const Case cases[] = {{0, 150, 5}, {0, 151, 6}, {0, 10, 1}, {0, 0, 0}, {0, -10, -1}, {100, 0, -3}, {0, 1000, 34}};
  // Rounding is upwards, not away from zero: 151 over 30 steps is 5.03 and becomes 6, while -100
  // gives -3.33 and becomes -3. A change of -10 gives -0.33, which would round to 0 and stall the
  // roll, so it becomes -1. Equal ends give 0.
  for (const Case& c : cases) EXPECT_EQ(j->StepOf(c.from, c.to), c.step) << c.from << " -> " << c.to;
}

TEST(NumberJump, RollsToTheTargetInAboutItsDurationAndCallsOnCompleteOnce) {
  engine::test::Harness h;
  NumberJump* j = MakeMeter();
  int done = 0;
  j->OnComplete = [&] { ++done; };
  j->Change(0, 150);
  EXPECT_EQ(Reads(j), "  0");
  // The stops fall at 0.5, 1.2 and 1.7 s, on both sides of the 1.5 s roll, so completion is
  // bracketed without relying on an exact frame.
  h.StepSeconds(0.5);
  EXPECT_TRUE(j->rolling);
  EXPECT_GT(j->number, 0);
  EXPECT_LT(j->number, 150);
  h.StepSeconds(0.7);
  EXPECT_EQ(done, 0);
  h.StepSeconds(0.5);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(j->rolling);
  EXPECT_EQ(j->number, 150);
  // Gives the last digits time to finish rolling before they are read, and a second OnComplete
  // time to show up.
  h.StepSeconds(0.3);
  EXPECT_EQ(Reads(j), "150");
  EXPECT_EQ(done, 1);
}

TEST(NumberJump, AChangedDigitRollsOutWhileItsSpareRollsIn) {
  engine::test::Harness h;
  NumberJump* j = MakeMeter();
  // Going from 19 to 20 changes the ones and the tens but leaves the hundreds blank, so one step
  // covers both moved and unmoved slots.
  j->SetNumber(19);
  j->rollingTime = 0.1f;
  j->duration = 0.1f;  // one step: 19 -> 20
  // Kept from before the change, because a roll swaps the labels between the two lists and the old
  // one must be found again as the spare.
  engine::UIText* onesShown = j->_numbers[0].Get();
  engine::UIText* tensShown = j->_numbers[1].Get();
  engine::UIText* hundredsShown = j->_numbers[2].Get();
  j->Change(19, 20);
  h.StepSeconds(0.15);
  // Both changed digits swapped roles; the hundreds did not move.
  EXPECT_EQ(j->_unactiveNumbers[0].Get(), onesShown);
  EXPECT_EQ(j->_unactiveNumbers[1].Get(), tensShown);
  EXPECT_EQ(j->_numbers[2].Get(), hundredsShown);
  EXPECT_EQ(Reads(j), " 20");
  // The swap is already visible above, but the positions are exact just after the roll has ended.
  h.StepSeconds(0.2);
  auto* rt = static_cast<engine::RectTransform*>(j->_numbers[0]->transform());
  EXPECT_NEAR(rt->anchoredPosition.y, 0, 0.01f) << "the new digit sits in place";
  auto* out = static_cast<engine::RectTransform*>(j->_unactiveNumbers[0]->transform());
  EXPECT_NEAR(out->anchoredPosition.y, j->digitHeight, 0.01f) << "the old one rolled up out of view";
}

TEST(NumberJump, CountsDownToo) {
  engine::test::Harness h;
  NumberJump* j = MakeMeter();
  int done = 0;
  j->OnComplete = [&] { ++done; };
  // The step is -120 over 30, so -4. At the end the higher digits must be blank, not zeros.
  j->Change(120, 0);
  h.StepSeconds(2.0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(j->number, 0);
  EXPECT_EQ(Reads(j), "  0");
}

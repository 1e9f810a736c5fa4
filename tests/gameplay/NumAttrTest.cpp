// Counting labels: the top bar's and the reward dialog's figures count up in bounded steps on real time
// and land exactly on their target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/scene/UIText.h"
#include "gameplay/FloatNumAttr.h"
#include "gameplay/IntNumAttr.h"
#include "harness/Harness.h"
#include "ui/LanguageManager.h"

namespace {

// Checks the counting labels IntNumAttr and FloatNumAttr through the text they show. MakeLabel
// puts a UIText and a counter on one object, Init sets the starting figure and SetTarget starts
// the count. Watch then steps frames and collects the shown texts, which ParseDots turns back into
// numbers. Tests that need a label create their Harness first, since it also runs the frames and
// the clock that the counting depends on.
template <class Attr>
struct Label {
  engine::UIText* text = nullptr;
  Attr* attr = nullptr;
};

template <class Attr>
Label<Attr> MakeLabel() {
  auto* go = engine::GameObject::Create("label", nullptr, true);
  Label<Attr> l;
  l.text = go->AddComponent<engine::UIText>();
  l.attr = go->AddComponent<Attr>();
  return l;
}

// Steps frames until the label stops changing (or `maxSeconds` pass); returns every new text shown at
// the end of a frame, in order.
std::vector<std::string> Watch(engine::test::Harness& h, engine::UIText* text, double maxSeconds = 3) {
  std::vector<std::string> seen;
  std::string last = text->text;
  // At 60 frames a second the default of 3 seconds is 180 steps. The loop runs them all even after
  // the label has landed, so an empty result means the text stood still for the whole span.
  const int frames = static_cast<int>(maxSeconds * 60);
  for (int i = 0; i < frames; ++i) {
    h.Step();
    // Just the text at the end of a frame is compared, so two changes within one frame would count
    // as one. The text shown before the first step is not in the list.
    if (text->text != last) {
      last = text->text;
      seen.push_back(last);
    }
  }
  return seen;
}

int ParseDots(const std::string& s) {
  // Keeps the digits alone, so "29.900" gives 29900. A minus sign would be lost too, and a text
  // without digits makes stoi throw.
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return std::stoi(digits);
}

}  // namespace

TEST(IntNumAttr, CountsUpInShrinkingStepsAndLandsExactly) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(29900);
  EXPECT_EQ(l.text->text, "29.900");
  l.attr->SetTarget(30000, 0);
  const auto seen = Watch(h, l.text);
  ASSERT_EQ(seen.size(), 10u) << "one shown step per count, the last one landing";
  EXPECT_EQ(seen.back(), "30.000");
  EXPECT_EQ(l.attr->current, 30000);
  // The starting step is larger than any real one, so the first comparison passes.
  int prev = 29900, prevStep = 1 << 30;
  // The last text is left out because the final count jumps to the target and need not be smaller
  // than the step before it.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    const int v = ParseDots(seen[i]);
    const int step = v - prev;
    EXPECT_GT(step, 0) << seen[i];
    EXPECT_LE(step, prevStep) << "steps shrink as the label nears its target";
    prev = v;
    prevStep = step;
  }
  EXPECT_LT(prev, 30000) << "the last count jumps to the target";
}

TEST(IntNumAttr, StepCountFollowsTheRiseOrTheGivenTimes) {
  struct Case {
    int from, to, times;
    size_t steps;
  };
  // Up to a rise of 10 there is one step per unit. Above that it is a tenth of the rise, cut to a
  // whole number and held to 15: 12 gives 1, 100 gives 10, and 5000 would give 500 but gets 15. A
  // times value above zero replaces this rule.
  const Case cases[] = {
      {0, 5, 0, 5},       // small rises count one by one
      {0, 10, 0, 10},
      {0, 12, 0, 1},      // just above ten: a tenth of the rise, i.e. one step
      {7, 13, 0, 6},      // the remaining rise counts, not the target
      {0, 100, 0, 10},
      {0, 5000, 0, 15},   // never more than 15 steps
      {0, 100, 3, 3},     // the caller's own step count
  };
  for (const Case& c : cases) {
    engine::test::Harness h;
    auto l = MakeLabel<IntNumAttr>();
    l.attr->Init(c.from);
    l.attr->SetTarget(c.to, c.times);
    const auto seen = Watch(h, l.text);
    // The count keeps its value after landing, so it can be read here as the number of steps
    // taken.
    EXPECT_EQ(static_cast<size_t>(l.attr->count), c.steps) << c.from << " -> " << c.to << " times " << c.times;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(ParseDots(seen.back()), c.to);
    EXPECT_EQ(l.attr->current, c.to);
  }
}

TEST(IntNumAttr, ALowerTargetShowsAtOnce) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(500, "+");
  l.attr->SetTarget(300);
  EXPECT_EQ(l.text->text, "+300");
  EXPECT_TRUE(Watch(h, l.text, 1).empty());
}

TEST(IntNumAttr, CountsOnRealTimeWhileTheGameIsPaused) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(0);
  l.attr->SetTarget(1000);
  // With the time scale at 0 the scaled clock stands still, so the label can advance on real time
  // alone.
  engine::Time::setTimeScale(0);
  const auto seen = Watch(h, l.text, 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "1.000");
}

TEST(IntNumAttr, StepsAreAtLeastAStepTimeApart) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(0);
  l.attr->SetTarget(300);  // 15 steps
  // Read after SetTarget, so the list below holds just the changes made by frames. All 15 steps
  // must turn up there.
  int last = l.attr->count;
  std::vector<double> at;
  for (int i = 0; i < 120; ++i) {
    h.Step();
    if (l.attr->count != last) {
      last = l.attr->count;
      at.push_back(engine::Time::realtimeSinceStartup());
    }
  }
  ASSERT_EQ(at.size(), 15u);
  EXPECT_EQ(l.attr->current, 300);
  // Starts at 1 because a gap needs an earlier step to measure from.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], IntNumAttr::kStepTime);
}

TEST(IntNumAttr, SoundFlagFollowsARiseUntilItLands) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(100);
  // A drop comes first, so the flag is seen to stay down before a rise puts it up.
  l.attr->SetTarget(50);
  EXPECT_FALSE(l.attr->soundPlaying) << "a drop is not counted";
  l.attr->SetTarget(200);
  EXPECT_TRUE(l.attr->soundPlaying);
  Watch(h, l.text, 2);
  EXPECT_FALSE(l.attr->soundPlaying);
}

TEST(IntNumAttr, ATargetWrittenStraightIntoTheFieldLands) {
  engine::test::Harness h;
  auto l = MakeLabel<IntNumAttr>();
  l.attr->Init(10);
  // SetTarget is not called here, so the frames alone must bring the label to the new figure.
  l.attr->target = 40;  // the continue view writes the fields directly
  const auto seen = Watch(h, l.text, 1);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "40");
}

TEST(FloatNumAttr, ARiseBelowOneTenthShowsTheTargetAtOnce) {
  engine::test::Harness h;
  auto l = MakeLabel<FloatNumAttr>();
  l.attr->Init(1.0f);
  // The sign comes from CurrencySign and is not spelled out, so the expected text holds in
  // whichever language is set.
  EXPECT_EQ(l.text->text, FloatNumAttr::CurrencySign() + "1,00");
  l.attr->SetTarget(1.05f);
  EXPECT_EQ(l.text->text, FloatNumAttr::CurrencySign() + "1,05");
  EXPECT_TRUE(Watch(h, l.text, 1).empty()) << "nothing left to count";
  EXPECT_EQ(l.attr->current, l.attr->target);
}

TEST(FloatNumAttr, ARiseOfOneTakesTenStepsAndLandsExactly) {
  engine::test::Harness h;
  auto l = MakeLabel<FloatNumAttr>();
  l.attr->Init(1.0f, "+");
  l.attr->SetTarget(2.0f);
  const auto seen = Watch(h, l.text);
  EXPECT_EQ(seen.size(), 10u);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "+" + FloatNumAttr::CurrencySign() + "2,00");
  EXPECT_FLOAT_EQ(l.attr->current, 2.0f);
}

TEST(FloatNumAttr, NeverMoreThanFifteenStepsAndALowerTargetShowsAtOnce) {
  engine::test::Harness h;
  auto l = MakeLabel<FloatNumAttr>();
  l.attr->Init(0.0f);
  // A rise of 1 already takes ten steps, but a rise of 50 must stay at 15.
  l.attr->SetTarget(50.0f);
  EXPECT_EQ(l.attr->maxCount, 15);
  const auto seen = Watch(h, l.text);
  EXPECT_EQ(seen.size(), 15u);
  EXPECT_EQ(l.text->text, FloatNumAttr::CurrencySign() + "50,00");
  l.attr->SetTarget(12.5f);
  EXPECT_EQ(l.text->text, FloatNumAttr::CurrencySign() + "12,50");
}

TEST(FloatNumAttr, TwoDecimalsWithACommaWhateverTheValue) {
  engine::test::Harness h;
  auto l = MakeLabel<FloatNumAttr>();
  const std::pair<float, const char*> cases[] = {{0.0f, "0,00"}, {0.005f, "0,01"}, {12.345f, "12,35"},
                                                 {1234.5f, "1234,50"}, {0.1f, "0,10"}};
  for (auto [v, want] : cases) {
    // SetText shows a value directly, with no Init or SetTarget and so no counting.
    l.attr->SetText(v);
    EXPECT_EQ(l.text->text, FloatNumAttr::CurrencySign() + want) << v;
  }
}

TEST(FloatNumAttr, FixedDecimalsRoundHalfAwayFromZeroOnTheShownDigits) {
  struct Case {
    float v;
    int decimals;
    const char* want;
  };
  // The float 1.005f is really about 1.004999995, so rounding its binary value would give 1,00.
  // Expecting 1,01 holds the method to the decimal digits as written. An exact half such as 0.125f
  // goes up to 0,13, -1.25f goes away from zero to -1,3, and -0.001f drops its minus along with
  // its digits.
  const Case cases[] = {{0.125f, 2, "0,13"},  {1.005f, 2, "1,01"},  {9.995f, 2, "10,00"}, {0.05f, 3, "0,050"},
                        {0.1f, 3, "0,100"},   {-0.001f, 2, "0,00"}, {-1.25f, 1, "-1,3"},  {3.0f, 0, "3"},
                        {0.0049f, 2, "0,00"}, {123456.5f, 2, "123456,50"}};
  for (const Case& c : cases) EXPECT_EQ(FloatNumAttr::FixedDecimals(c.v, c.decimals), c.want) << c.v;
}

// Money has no currency sign in either language (rupiah amounts write "Rp" themselves); the decimal
// separator is the language's.
TEST(FloatNumAttr, MoneyFollowsTheSeparatorOfTheLanguageWithoutASign) {
  engine::test::Harness h;
  auto l = MakeLabel<FloatNumAttr>();
  l.attr->Init(1.5f, "+");
  EXPECT_EQ(l.text->text, "+1,50") << "Indonesian figures have no sign";
  LanguageManager::Instance()->SetLanguage(::Language::EN);
  l.attr->SetText(1.5f);
  EXPECT_EQ(l.text->text, "+1.50");
}

// Eases by name and value, and keyframed curves: the shapes content gives to rotations and flights.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Content.h"

using namespace engine;
using nlohmann::json;

namespace {

// Casts 0 to kEaseCount - 1, so the enumerators must stay contiguous from zero and kEaseCount must
// match them. An ease left outside that range would silently drop out of the tests that loop over
// this list.
std::vector<Ease> AllEases() {
  std::vector<Ease> all;
  for (int i = 0; i < kEaseCount; ++i) all.push_back(static_cast<Ease>(i));
  return all;
}

// ---------------------------------------------------------------- named eases

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndClampsItsInput) {
  for (Ease e : AllEases()) {
    SCOPED_TRACE(EaseName(e));
    // The ends are compared exactly, not within a tolerance, so that a finished tween lands on its
    // target value without a rounding remainder.
    EXPECT_EQ(Evaluate(e, 0.f), 0.f);
    EXPECT_EQ(Evaluate(e, 1.f), 1.f);
    EXPECT_EQ(Evaluate(e, -0.5f), 0.f);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.f);
    // NaN fails ordinary range comparisons, so a plain clamp could let it through; it has to come
    // out as the start value.
    EXPECT_EQ(Evaluate(e, std::nanf("")), 0.f);
  }
}

struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, PublishedValues) {
  // The values can be checked by hand: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, and InOutQuart at
  // 0.25 is 8 * 0.25^4 = 0.03125. Back and Elastic leave the 0 to 1 range on purpose, as in
  // -0.0877 for InBack and 1.0156 for OutElastic, so results must not be clamped.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f},
      {Ease::InSine, 0.5f, 1.f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.5f, 1.f - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InOutElastic, 0.5f, 0.5f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 0.25f, 0.47265625f},
      {Ease::OutBounce, 0.8f, 0.94f},
      {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
  }
}

// The In, Out and InOut of a family are reflections of one another; a wrong sign or constant in any
// formula breaks these somewhere along t.
TEST(EaseTest, FamiliesAreReflectionsOfEachOther) {
  struct Family {
    Ease in, out, inOut;
    bool inOutIsHalvedIn;  // Back and Elastic tune their in-out constants separately
  };
  const Family families[] = {
      {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, true},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, true},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo, true},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc, true},
      {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
      {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(EaseName(f.in));
    // Samples 0.05 to 0.95; the two ends are covered exactly by the first test.
    for (int i = 1; i < 20; ++i) {
      const float t = i / 20.f;
      // Out is In turned about the centre: InQuad at 0.5 gives 0.25, so OutQuad at 0.5 gives 0.75.
      EXPECT_NEAR(Evaluate(f.out, t), 1 - Evaluate(f.in, 1 - t), 2e-5f) << "t=" << t;
      // The in-out shape is symmetric about the point (0.5, 0.5), which also holds for the
      // separately tuned families.
      EXPECT_NEAR(Evaluate(f.inOut, 1 - t), 1 - Evaluate(f.inOut, t), 2e-5f) << "t=" << t;
      // The first half of an in-out is the In curve at double speed and half height: InOutQuad at
      // 0.25 is InQuad at 0.5 halved, 0.125. The second half follows from the symmetry above.
      if (f.inOutIsHalvedIn && t < 0.5f) {
        EXPECT_NEAR(Evaluate(f.inOut, t), Evaluate(f.in, 2 * t) / 2, 2e-5f) << "t=" << t;
      }
    }
  }
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (Ease e : AllEases()) {
    Ease back = Ease::Linear;
    ASSERT_TRUE(EaseFromName(EaseName(e), back)) << EaseName(e);
    EXPECT_EQ(back, e);
  }
  // Starts from a value other than the default, so the check below can tell that a failed lookup
  // leaves its output alone.
  Ease out = Ease::InOutSine;
  EXPECT_FALSE(EaseFromName("outBounce", out));  // names are exact
  EXPECT_FALSE(EaseFromName("", out));
  EXPECT_EQ(out, Ease::InOutSine);

  // Reading from JSON throws where EaseFromName returns false. A number is refused too, rather
  // than being taken as an enum index.
  EXPECT_EQ(json("OutBounce").get<Ease>(), Ease::OutBounce);
  EXPECT_THROW(json("Bouncy").get<Ease>(), std::invalid_argument);
  EXPECT_THROW(json(3).get<Ease>(), std::invalid_argument);
}

TEST(EaseTest, DefaultIsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

// ---------------------------------------------------------------- keyframed curves

TEST(EaseCurveTest, PassesThroughItsKeysAndHoldsTheEndValuesOutside) {
  // A key is time, value, in tangent, out tangent. The slopes around 0.4 are not zero, yet the
  // curve must still hit each key's value and stay flat before the first key and after the last.
  AnimationCurve c({{0, 0, 0, 2}, {0.4f, 0.7f, 1, 1}, {1, 1, 0.5f, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(0.4f), 0.7f);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(c.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(7), 1);
  // With no keys the curve is 0, and a single key makes it constant at that key's value.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_FLOAT_EQ(AnimationCurve({{0, 4, 0, 0}}).Evaluate(9), 4);
}

struct CurveCase {
  const char* what;
  std::vector<Keyframe> keys;
  float t;
  float expected;
};

TEST(EaseCurveTest, HermiteBetweenKeys) {
  // On a unit segment, smoothstep at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625. An out tangent
  // of 3 adds 0.125 * 3 = 0.375 at the midpoint, which lifts 0.5 to 0.875.
  const CurveCase cases[] = {
      {"flat tangents make smoothstep", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
      {"flat tangents, midpoint", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f},
      {"unit tangents make a straight line", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.3f, 0.3f},
      // Tangents are per second: over a 2 s segment a slope of 5 is again a straight line.
      {"tangents scale with the segment", {{0, 0, 5, 5}, {2, 10, 5, 5}}, 1.f, 5.f},
      {"out tangent of the left key, in of the right", {{0, 0, 0, 3}, {1, 1, 0, 0}}, 0.5f, 0.875f},
      {"second segment", {{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 0, 0, 0}}, 2.f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.t), c.expected, 1e-5f);
  }
}

TEST(EaseCurveTest, InfiniteTangentHoldsUntilTheNextKey) {
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite slope put through the Hermite formula would give a non-finite result, so it has to
  // be handled as a step: the left value holds right up to the next key's time.
  AnimationCurve c({{0, 0, 0, inf}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 0);
  EXPECT_FLOAT_EQ(c.Evaluate(1), 1);
}

TEST(EaseCurveTest, AddKeyKeepsTimeOrder) {
  AnimationCurve c;
  // Keys arrive out of order, and evaluation depends on them being sorted by time.
  c.AddKey({1, 10, 0, 0});
  c.AddKey({0, 0, 0, 0});
  c.AddKey({0.5f, 3, 0, 0});
  c.AddKey({0.5f, 5, 0, 0});  // same time: replaces
  ASSERT_EQ(c.keys().size(), 3u);
  EXPECT_FLOAT_EQ(c.keys()[1].value, 5);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 5);
  EXPECT_FLOAT_EQ(c.EndTime(), 1);
}

TEST(EaseCurveTest, ReadsBothContentForms) {
  AnimationCurve full;
  ASSERT_TRUE(AnimationCurve::FromJson(json::parse(R"({"keys":[[0,0,0,0],[1,1,0,0]]})"), full));
  EXPECT_NEAR(full.Evaluate(0.25f), 0.15625f, 1e-6f);

  // Bare [t, v] keys get automatic tangents: two keys are a straight line.
  AnimationCurve line = json::parse("[[0,0],[2,1]]").get<AnimationCurve>();
  // The automatic slope is 1 / 2 = 0.5 per second, so 0.6 s gives 0.3.
  EXPECT_NEAR(line.Evaluate(0.6f), 0.3f, 1e-6f);

  // Mixed: the given tangents are kept, the bare key's are filled in.
  AnimationCurve mixed = json::parse("[[0,0,0,0],[1,1]]").get<AnimationCurve>();
  EXPECT_FLOAT_EQ(mixed.keys()[0].outTangent, 0);
  // The filled-in tangent is the slope from (0,0) to (1,1), which is 1.
  EXPECT_FLOAT_EQ(mixed.keys()[1].inTangent, 1);
}

TEST(EaseCurveTest, AutomaticTangentsDoNotOvershootThePoints) {
  // A peak stays the highest point, and a steep-then-flat rise never goes past its top or dips.
  AnimationCurve peak = json::parse("[[0,0],[0.5,1],[1,0]]").get<AnimationCurve>();
  // The slopes on either side of the middle key are 9 and about 0.11. Simply averaging them would
  // give a tangent near 4.6 and push the curve past 1 in the second segment.
  AnimationCurve rise = json::parse("[[0,0],[0.1,0.9],[1,1]]").get<AnimationCurve>();
  // The slopes into and out of the peak are 2 and -2; where the direction turns, the tangent has
  // to be flat.
  EXPECT_FLOAT_EQ(peak.keys()[1].outTangent, 0);
  // Below the whole curve, so the first sample passes the rising check.
  float prev = -1;
  for (int i = 0; i <= 100; ++i) {
    const float t = i / 100.f;
    EXPECT_LE(peak.Evaluate(t), 1.f + 1e-6f) << t;
    const float v = rise.Evaluate(t);
    EXPECT_LE(v, 1.f + 1e-6f) << t;
    EXPECT_GE(v, prev - 1e-6f) << t;
    prev = v;
  }
}

TEST(EaseCurveTest, BadContentIsRefusedWithAReason) {
  // Two keys at the same time are an error in content, although AddKey accepts the same situation
  // and replaces the key.
  const char* bad[] = {
      "[]",                       // no keys
      "{\"kays\":[[0,0],[1,1]]}",  // misspelt
      "[[0]]",                    // too short
      "[[0,0,0]]",                // three numbers
      "[[0,0],[0,1]]",            // times must increase
      "[[1,0],[0,1]]",
      "[[\"a\",1]]",
      "5",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // A recognisable constant curve, so a parse that fails halfway and overwrites its output would
    // be noticed.
    AnimationCurve keep({{0, 7, 0, 0}});
    std::string why;
    EXPECT_FALSE(AnimationCurve::FromJson(json::parse(text), keep, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FLOAT_EQ(keep.Evaluate(0), 7);  // untouched
    // The same text through get has no result flag to return, so the refusal becomes an exception.
    EXPECT_THROW(json::parse(text).get<AnimationCurve>(), std::invalid_argument);
  }
}

TEST(EaseCurveTest, AComponentReadsCurveAndEaseFieldsFromContent) {
  ContentContext ctx("templates/Circle.json", nullptr);
  const json cfg =
      json::parse(R"({"curve":{"keys":[[0,0],[1,1]]}, "ease":"InOutSine", "bad":[[1,0],[0,1]]})");
  AnimationCurve curve;
  Ease ease = Ease::Linear;
  ctx.Read(cfg, "curve", curve);
  ctx.Read(cfg, "ease", ease);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(ease, Ease::InOutSine);
  AnimationCurve other;
  // Read through the context, a refused curve surfaces as a ContentError, not as a silently kept
  // default.
  EXPECT_THROW(ctx.Read(cfg, "bad", other), ContentError);
}

}  // namespace

// GameTools' time and number helpers (the day stamp at the 16:00 UTC rollover, whatever the local zone;
// the countdown and Indonesian number formats, whatever the locale) and its two delays.
#include "foundation/GameTools.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <locale>
#include <string>

#include "engine/core/Time.h"
#include "harness/Harness.h"

namespace {

// Even as a count of seconds, which the half-second rounding cases below depend on.
constexpr int64_t kJan1 = 1767225600;          // 2026-01-01 00:00:00 UTC
constexpr int64_t kDayStamp = 1767196800;      // 2025-12-31 16:00:00 UTC, midnight UTC+8
// One full day after kDayStamp: 28800 s from there to kJan1, then 57600 s more. It is also
// midnight of 2026-01-02 in UTC+8.
constexpr int64_t kRollover = kJan1 + 57600;   // 2026-01-01 16:00:00 UTC

class GameToolsTimeTest : public ::testing::Test {
 protected:
  engine::test::Harness h{kJan1};
};

// The expected stamp is the latest 16:00 UTC at or before now, and the same table must hold for
// every offset. In the last case, now is ten days and 5 s after kRollover, so the stamp drops the
// 5 s and lands on kRollover + 10 days, which is kDayStamp + 11 days.
TEST_F(GameToolsTimeTest, DayStampMovesAt1600UtcInAnyLocalZone) {
  for (int32_t offset : {0, 7 * 3600, -5 * 3600, 8 * 3600, 14 * 3600}) {
    h.clock->SetLocalOffsetSeconds(offset);
    struct Case {
      int64_t now, stamp;
    } cases[] = {
        {kDayStamp, kDayStamp},
        {kJan1, kDayStamp},
        {kRollover - 1, kDayStamp},          // 15:59:59 UTC: still the day that began yesterday 16:00
        {kRollover, kDayStamp + 86400},      // 16:00:00 UTC: the next day
        {kRollover + 86399, kDayStamp + 86400},
        {kRollover + 10 * 86400 + 5, kDayStamp + 11 * 86400},
    };
    for (const Case& c : cases) {
      h.clock->SetUnixSeconds(c.now);
      EXPECT_EQ(GameTools::GetTimeStampStart(), c.stamp) << "now " << c.now << " offset " << offset;
    }
  }
}

// The result is the UTC+8 day of tp2 minus that of tp1, not elapsed time divided by 86400. 23:00
// to 01:00 is only two hours but crosses one midnight, so it gives 1, while 10:00 to 23:00 crosses
// none and gives 0. Swapping the arguments flips the sign.
TEST_F(GameToolsTimeTest, DaysBetweenCountUtc8CalendarDays) {
  const int64_t utc8Midnight = kRollover;  // 2026-01-02 00:00 UTC+8
  struct Case {
    const char* name;
    int64_t tp1, tp2, days;
  } cases[] = {
      {"10:00 and 23:00 UTC+8 of one day", utc8Midnight + 10 * 3600, utc8Midnight + 23 * 3600, 0},
      {"23:00 and 01:00 of the next day", utc8Midnight + 23 * 3600, utc8Midnight + 25 * 3600, 1},
      {"23:59 and 00:01 of the next day", utc8Midnight + 86400 - 60, utc8Midnight + 86400 + 60, 1},
      {"backwards", utc8Midnight + 25 * 3600, utc8Midnight + 23 * 3600, -1},
      {"ten days", utc8Midnight + 3600, utc8Midnight + 10 * 86400 + 7200, 10},
      {"same instant", utc8Midnight, utc8Midnight, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GameTools::GetTimesDtDays(c.tp1, c.tp2), c.days) << c.name;
}

// GetCurrentTimestamp drops the milliseconds, while GetTimeStamp() rounds to the nearest second
// with an exact half going to the even one. The two agree at 499 ms and differ by one second from
// 501 ms on; at exactly 500 ms it depends on whether the second is odd.
TEST_F(GameToolsTimeTest, TimeStampsRoundFromTheWallClock) {
  struct Case {
    int64_t ms;
    int64_t floorSeconds, roundedSeconds;
  } cases[] = {
      {kJan1 * 1000 + 499, kJan1, kJan1},
      {kJan1 * 1000 + 500, kJan1, kJan1},          // kJan1 is even: the half stays
      {(kJan1 + 1) * 1000 + 500, kJan1 + 1, kJan1 + 2},  // odd: the half goes up to even
      {kJan1 * 1000 + 501, kJan1, kJan1 + 1},
      {kJan1 * 1000 + 999, kJan1, kJan1 + 1},
  };
  for (const Case& c : cases) {
    h.clock->SetUnixMillis(c.ms);
    EXPECT_EQ(GameTools::GetCurrentTimestamp(), c.floorSeconds) << c.ms;
    EXPECT_EQ(GameTools::GetTimeStamp(), c.roundedSeconds) << c.ms;
    // With false the clock's milliseconds come back unrounded.
    EXPECT_EQ(GameTools::GetTimeStamp(false), c.ms);
  }
}

// Minutes are not carried into hours, so 6000 s is 100 minutes and prints three digits. Both parts
// are padded to at least two digits: 75 = 1 * 60 + 15 gives 01:15.
TEST(GameToolsFormat, Countdown) {
  struct Case {
    int64_t dt;
    const char* text;
  } cases[] = {{0, "00:00"}, {59, "00:59"}, {60, "01:00"}, {75, "01:15"}, {900, "15:00"}, {3599, "59:59"}, {6000, "100:00"}};
  for (const Case& c : cases) EXPECT_EQ(GameTools::TimeFormat2Power(c.dt), c.text) << c.dt;
}

// Holds a call rather than a value, so one table can pass int, int64_t and float arguments without
// converting them to a common type first. The lambdas capture nothing, which lets them convert to
// this plain function pointer.
struct NumCase {
  std::string (*format)();
  const char* text;
};

TEST(GameToolsFormat, WholeNumbersWithDotGroups) {
  const NumCase cases[] = {
      {[] { return GameTools::FormatIndNum(0); }, "0"},
      {[] { return GameTools::FormatIndNum(999); }, "999"},
      {[] { return GameTools::FormatIndNum(1500); }, "1.500"},
      {[] { return GameTools::FormatIndNum(-1500); }, "-1.500"},
      {[] { return GameTools::FormatIndNum(3500); }, "3.500"},
      {[] { return GameTools::FormatIndNum(1234567); }, "1.234.567"},
      {[] { return GameTools::FormatIndNum(-999); }, "-999"},
      {[] { return GameTools::FormatIndNum(INT_MIN); }, "-2.147.483.648"},
      {[] { return GameTools::FormatIndNum(int64_t{29900}); }, "29.900"},
      {[] { return GameTools::FormatIndNum(INT64_MIN); }, "-9.223.372.036.854.775.808"},
      {[] { return GameTools::FormatIndNum(2.5f); }, "3"},          // halves away from zero
      {[] { return GameTools::FormatIndNum(-2.5f); }, "-3"},
      {[] { return GameTools::FormatIndNum(0.5f); }, "1"},
      {[] { return GameTools::FormatIndNum(0.4f); }, "0"},
      {[] { return GameTools::FormatIndNum(-0.4f); }, "0"},
      {[] { return GameTools::FormatIndNum(1499.5f); }, "1.500"},
      {[] { return GameTools::FormatIndNum(999.5f); }, "1.000"},
      {[] { return GameTools::FormatIndNum(1234.49f); }, "1.234"},
      {[] { return GameTools::FormatIndNum(12345678.0f); }, "12.345.680"},  // 7 significant digits first
      {[] { return GameTools::FormatIndNum(1234567.5f); }, "1.234.568"},
      {[] { return GameTools::FormatIndNum(300.0f); }, "300"},
  };
  for (const NumCase& c : cases) EXPECT_EQ(c.format(), c.text);
}

// At most seven significant digits, trailing zeros dropped and no grouping, so 1234567 has no
// dots. Exponent form starts below 0.0001 and at 1e7: 0.0001f stays 0,0001 but 0.00001f becomes
// 1E-05, and 12345678.0f is cut to 1,234568E+07. The exponent keeps its sign and at least two
// digits.
TEST(GameToolsFormat, DecimalsWithComma) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {12.5f, "12,5"},       {0.05f, "0,05"},        {3.0f, "3"},           {12.34f, "12,34"},
      {0.0f, "0"},           {-12.5f, "-12,5"},      {1234567.0f, "1234567"}, {0.0001f, "0,0001"},
      {0.00001f, "1E-05"},   {0.000012345f, "1,2345E-05"}, {1e7f, "1E+07"}, {12345678.0f, "1,234568E+07"},
      {1.0f / 3, "0,3333333"}, {79.9f, "79,9"},     {100.25f, "100,25"},   {2.5e-7f, "2,5E-07"},
  };
  for (const Case& c : cases) EXPECT_EQ(GameTools::FormatIndFloat(c.v), c.text) << c.v;
}

// Odd punctuation: any formatting that goes through the C++ or C locale shows '#' or '_'.
struct OddPunct : std::numpunct<char> {
  char do_decimal_point() const override { return '#'; }
  char do_thousands_sep() const override { return '_'; }
  // Groups of two digits, so 1500 would come out as 15_00 through this facet.
  std::string do_grouping() const override { return "\2"; }
};

TEST(GameToolsFormat, IndependentOfTheProcessLocale) {
  // A lambda, so that the strings are formatted afresh under whichever locale is set at each call.
  auto outputs = [] {
    return std::vector<std::string>{GameTools::FormatIndFloat(12.5f), GameTools::FormatIndFloat(1e-5f),
                                    GameTools::FormatIndNum(1234567.0f), GameTools::FormatIndNum(1500),
                                    GameTools::FormatIndNum(int64_t{-98765}), GameTools::TimeFormat2Power(75)};
  };
  const std::vector<std::string> expected = {"12,5", "1E-05", "1.234.567", "1.500", "-98.765", "01:15"};
  // The locale takes ownership of the facet, so there is no delete here. Mixing in a facet makes
  // the locale unnamed, and installing an unnamed one leaves the C locale alone; the two are
  // therefore tested separately.
  const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new OddPunct));
  // EXPECT rather than ASSERT, so a mismatch still reaches the line that puts the old locale back.
  EXPECT_EQ(outputs(), expected) << "C++ global locale with odd punctuation";
  std::locale::global(savedCpp);

  // Copied into a string because later setlocale calls may overwrite the buffer behind the
  // returned pointer.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "id_ID.UTF-8", "C.UTF-8"}) {
    // setlocale returns null and changes nothing for a locale the machine does not have, so that
    // name is skipped.
    if (std::setlocale(LC_ALL, name)) {
      EXPECT_EQ(outputs(), expected) << name;
    }
  }
  std::setlocale(LC_ALL, savedC.c_str());
}

// ---- delays ----

class GameToolsDelayTest : public ::testing::Test {
 protected:
  engine::test::Harness h;
};

// Two seconds at scale 0 add nothing to the delay. After that 0.4 s is still short of 0.5 s, and
// 0.2 s more makes 0.6 s, which passes it.
TEST_F(GameToolsDelayTest, ScaledDelayWaitsOutAPause) {
  int ran = 0;
  GameTools::DelayDoTweenNoUpdateAction([&] { ++ran; }, 0.5f);
  engine::Time::setTimeScale(0);
  h.StepSeconds(2);
  EXPECT_EQ(ran, 0);
  engine::Time::setTimeScale(1);
  h.StepSeconds(0.4);
  EXPECT_EQ(ran, 0);
  h.StepSeconds(0.2);
  EXPECT_EQ(ran, 1);
  h.StepSeconds(2);
  EXPECT_EQ(ran, 1);  // once
}

// The scale stays 0 throughout, so only unscaled time can bring the action on: not at 0.4 s, but
// by 0.6 s.
TEST_F(GameToolsDelayTest, RealTimeDelayRunsDuringAPause) {
  int ran = 0;
  engine::Time::setTimeScale(0);
  GameTools::DelayDoTweenUpdateAction([&] { ++ran; }, 0.5f);
  h.StepSeconds(0.4);
  EXPECT_EQ(ran, 0);
  h.StepSeconds(0.2);
  EXPECT_EQ(ran, 1);
  h.StepSeconds(1);
  EXPECT_EQ(ran, 1);
}

// The scene is cleared before any frame has run, with both delays pending. Adding 1 and 10 tells
// them apart: 11 means each ran exactly once, while a lost one would leave 1 or 10 and a repeat
// would give 12 or 21.
TEST_F(GameToolsDelayTest, DelaysOutliveTheSceneThatAskedForThem) {
  int ran = 0;
  GameTools::DelayDoTweenNoUpdateAction([&] { ran += 1; }, 0.2f);
  GameTools::DelayDoTweenUpdateAction([&] { ran += 10; }, 0.2f);
  h.world->ClearScene();
  h.StepSeconds(0.5);
  EXPECT_EQ(ran, 11);
}

}  // namespace

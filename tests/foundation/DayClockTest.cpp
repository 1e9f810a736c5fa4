// Days never go back: the latest UTC+8 day seen is kept with the store, a clock set back counts as it,
// a clock set forward brings a day early and keeps it, and a day that begins in play is announced once.
#include <gtest/gtest.h>

#include "engine/store/PlayerPrefs.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"
#include "harness/Harness.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kD0 = 1767196800;  // 2025-12-31 16:00 UTC: a UTC+8 day begins

struct Counter {
  int n = 0;
  void On() { ++n; }
};

TEST(DayClock, AClockSetBackCountsAsTheLatestDaySeen) {
  struct Step {
    const char* what;
    int64_t clock;
    int64_t expectDay;  // the day stamp daily keys use
    bool announced;     // DayChanged dispatched by WatchDay
  };
  const Step steps[] = {
      {"first start ever", kD0 + 3600, kD0, false},
      {"same day later", kD0 + 7200, kD0, false},
      {"next day in play", kD0 + kDay + 10, kD0 + kDay, true},
      {"back into a played day", kD0 + 100, kD0 + kDay, false},
      {"back to a day never played", kD0 - 5 * kDay, kD0 + kDay, false},
      {"forward a day", kD0 + 2 * kDay + 5, kD0 + 2 * kDay, true},
      {"then back again", kD0 + kDay + 50, kD0 + 2 * kDay, false},
      {"before 1970", -10 * kDay, kD0 + 2 * kDay, false},
      {"after 2038", 2240524800 + 100, GameTools::DayStampOf(2240524800 + 100), true},
      {"back from past 2038", kD0 + 3 * kDay, GameTools::DayStampOf(2240524800 + 100), false},
  };
  engine::test::Harness h(kD0);
  Counter days;
  EventCenter::Get().Add(EventConst::DayChanged, &days, &Counter::On);
  int expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    h.clock->SetUnixSeconds(s.clock);
    EXPECT_EQ(GameTools::WatchDay(), s.announced);
    expected += s.announced ? 1 : 0;
    EXPECT_EQ(days.n, expected);
    EXPECT_EQ(GameTools::GetTimeStampStart(), s.expectDay);
  }
  EventCenter::Get().Remove(EventConst::DayChanged, &days, &Counter::On);
}

TEST(DayClock, AnUnreadableLatestTimeIsStartedAgainFromTheClock) {
  engine::test::Harness h(kD0 + 60);
  engine::PlayerPrefs::SetString(GameTools::kLatestTimeKey, "soon");
  EXPECT_EQ(GameTools::GetTimeStampStart(), kD0);
  EXPECT_FALSE(GameTools::WatchDay());
  EXPECT_EQ(engine::PlayerPrefs::GetString(GameTools::kLatestTimeKey), std::to_string(kD0 + 60));
}

}  // namespace

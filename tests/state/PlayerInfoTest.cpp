// PlayerInfo: profile defaults, the login-day count across UTC+8 days, the per-day counters at the
// 16:00 UTC rollover, star bookkeeping, and stored times that do not parse.
#include "state/PlayerInfo.h"

#include "engine/store/PlayerPrefs.h"
#include "state/StateFixture.h"

using engine::PlayerPrefs;
using statetest::kJan1;
using statetest::kJan1DayStamp;
using statetest::kJan1Rollover;

namespace {

class PlayerInfoTest : public statetest::StateFixture {};

// The starting gold of 29900 is not part of the lifetime total, which begins at 0. The ids have
// placeholder texts instead of empty ones, and the Facebook placeholder counts as not bound.
TEST_F(PlayerInfoTest, FreshProfileDefaults) {
  EXPECT_EQ(PlayerInfo::PlayerLevel(), 1);
  EXPECT_EQ(PlayerInfo::PlayerGold(), 29900);
  EXPECT_EQ(PlayerInfo::PlayerTotalGold(), 0);
  EXPECT_EQ(PlayerInfo::PlayerMoney(), 0.0f);
  EXPECT_EQ(PlayerInfo::PlayerTotalMoney(), 0.0f);
  EXPECT_EQ(PlayerInfo::UserLoginDays(), 0);
  EXPECT_EQ(PlayerInfo::UserLastLoginTime(), 0);
  EXPECT_EQ(PlayerInfo::UserScore(), 0);
  EXPECT_EQ(PlayerInfo::UserScoreTime(), 0);
  EXPECT_FALSE(PlayerInfo::IsUseFirstRestart());
  EXPECT_EQ(PlayerInfo::FacebookID(), "facebook_id");
  EXPECT_FALSE(PlayerInfo::isBindFacebook());
  EXPECT_EQ(PlayerInfo::UserID(), "user_id");
  EXPECT_EQ(PlayerInfo::Token(), "token");
  EXPECT_EQ(PlayerInfo::AFID(), "");  // no attribution SDK hooked in
  EXPECT_EQ(PlayerInfo::GetRecoverStartTime(), -1);
  EXPECT_EQ(PlayerInfo::GetStarNumsByLevel(3), 2);
  EXPECT_EQ(PlayerInfo::GetNowStarNumByLevel(3), 0);
}

TEST_F(PlayerInfoTest, TextSlotsFallBackWhenEmpty) {
  PlayerInfo::SetFacebookID("");
  PlayerInfo::SetUserID("");
  EXPECT_EQ(PlayerInfo::FacebookID(), "facebook_id");
  EXPECT_EQ(PlayerInfo::UserID(), "user_id");
  PlayerInfo::SetFacebookID("fb-1");
  EXPECT_TRUE(PlayerInfo::isBindFacebook());
  GameHooks::analytics->AFID = [] { return std::string("af-9"); };
  EXPECT_EQ(PlayerInfo::AFID(), "af-9");
}

// A new day begins at 16:00 UTC, which is midnight in UTC+8. A launch on a later day than the
// stored login adds one, however long the gap, so ten days away still adds only 1. A launch on an
// earlier day adds nothing but does move the stamp back, which is why the day after the set-back
// launch counts again.
TEST_F(PlayerInfoTest, LoginDaysCountDistinctUtc8Days) {
  struct Launch {
    const char* when;
    int64_t at;
    int days;
  } launches[] = {
      {"first launch", kJan1, 1},
      {"same UTC+8 day", kJan1 + 6 * 3600, 1},
      {"15:59:59 UTC, still that day", kJan1Rollover - 1, 1},
      {"16:00:00 UTC, the next day", kJan1Rollover, 2},
      {"ten days later", kJan1Rollover + 10 * 86400, 3},
      {"clock set back", kJan1, 3},
      {"a day after the set-back launch", kJan1 + 86400, 4},
  };
  // The rows are steps of one history, not separate cases: each launch is compared with the stamp
  // and the count left by the one before, so their order matters.
  for (const Launch& l : launches) {
    SetNow(l.at);
    PlayerInfo::SetUserLastLoginTime();
    EXPECT_EQ(PlayerInfo::UserLoginDays(), l.days) << l.when;
    EXPECT_EQ(PlayerPrefs::GetString("Player_LastLoginTime"), std::to_string(l.at)) << l.when;
    EXPECT_EQ(PlayerInfo::UserLastLoginTime(), l.at) << l.when;
  }
}

// A damaged time reads as 0, the same as no login at all, but must not be handled as one: a first
// launch raises the count to 1, while here the 4 days stay as they are. The fresh stamp lets
// counting go on from the next day.
TEST_F(PlayerInfoTest, UnreadableLoginTimeKeepsTheDaysAndRestamps) {
  PlayerInfo::SetUserLoginDays(4);
  PlayerPrefs::SetInt("Player_Level", 12);
  // These texts fail in different ways: trailing letters, a lone sign, an exponent, a hex prefix
  // and a number too large for 64 bits. None may be accepted for its leading digits.
  for (const char* bad : {"12ab", "-", "1e9", "0x10", "99999999999999999999999"}) {
    PlayerPrefs::SetString("Player_LastLoginTime", bad);
    EXPECT_EQ(PlayerInfo::UserLastLoginTime(), 0) << bad;
    PlayerInfo::SetUserLastLoginTime();
    EXPECT_EQ(PlayerInfo::UserLoginDays(), 4) << bad;
    EXPECT_EQ(PlayerPrefs::GetString("Player_LastLoginTime"), std::to_string(kJan1)) << bad;
  }
  EXPECT_EQ(PlayerPrefs::GetInt("Player_Level"), 12);
  PlayerPrefs::SetString("Player_UserScoreTime", "soon");
  EXPECT_EQ(PlayerInfo::UserScoreTime(), 0);
  PlayerInfo::SetUserScoreTime(1700000000);
  EXPECT_EQ(PlayerPrefs::GetString("Player_UserScoreTime"), "1700000000");
}

// One row describes one counter, so the same rollover test runs on all of them. The members are
// plain function pointers, which static functions and lambdas without captures can fill.
struct DayCounter {
  const char* name;
  // The full key is this prefix followed by the stamp of the current UTC+8 day.
  const char* keyPrefix;
  int (*get)();
  void (*add)();
  int perAdd;
};

// AddFloatBoxTimes takes an amount, so a lambda fixes it at 4 to fit the add signature. Two adds
// then give 8, where the other counters give 2.
const DayCounter kDayCounters[] = {
    {"energy videos", "DayVideoTimes_", &PlayerInfo::GetCurrentDayVideoTimes, &PlayerInfo::AddCurrentDayVideoTimes, 1},
    {"special levels", "DaySpLevelTimes_", &PlayerInfo::GetCurrentDaySpLevelTimes, &PlayerInfo::AddDaySpLevelTimes, 1},
    {"floating boxes", "DayFloatTimes_", &PlayerInfo::GetFloatBoxTimes, [] { PlayerInfo::AddFloatBoxTimes(4); }, 4},
};

// Nothing is reset at the rollover. One second later the day stamp in the key is 86400 higher, and
// that key does not exist yet, so the count reads 0. Code that changes how the stamp is computed
// would lose the current day's counts.
TEST_F(PlayerInfoTest, PerDayCountersRollOverAt1600Utc) {
  for (const DayCounter& c : kDayCounters) {
    SetNow(kJan1Rollover - 1);  // 15:59:59 UTC
    c.add();
    c.add();
    EXPECT_EQ(c.get(), 2 * c.perAdd) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt(c.keyPrefix + std::to_string(kJan1DayStamp)), 2 * c.perAdd) << c.name;
    SetNow(kJan1Rollover);  // 16:00:00 UTC
    EXPECT_EQ(c.get(), 0) << c.name;
    c.add();
    EXPECT_EQ(c.get(), c.perAdd) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt(c.keyPrefix + std::to_string(kJan1DayStamp + 86400)), c.perAdd) << c.name;
    SetNow(kJan1Rollover - 1);  // the old day's key is still there, untouched
    EXPECT_EQ(c.get(), 2 * c.perAdd) << c.name;
  }
}

TEST_F(PlayerInfoTest, StarBookkeeping) {
  PlayerInfo::AddStarNumByLevel(3);
  EXPECT_EQ(PlayerInfo::GetNowStarNumByLevel(3), 1);
  PlayerInfo::AddStarNumByLevel(3);
  EXPECT_EQ(PlayerInfo::GetNowStarNumByLevel(3), 2);
  EXPECT_EQ(PlayerInfo::GetNowStarNumByLevel(4), 0);

  // Index 6 is set on purpose, one past the range that ClearStarTagData covers, so the test also
  // notices if the clearing goes further than it should.
  for (int i = 0; i <= 6; ++i) {
    PlayerInfo::SetSpawnStarTagByIndex(i);
    PlayerInfo::SetHitStarTagByIndex(i);
  }
  EXPECT_EQ(PlayerPrefs::GetString("SpawnStarTag_2Bool"), "True");
  PlayerInfo::ClearStarTagData();
  for (int i = 0; i <= 5; ++i) {
    EXPECT_FALSE(PlayerInfo::GetSpawnStarTagByIndex(i)) << i;
    EXPECT_FALSE(PlayerInfo::GetHitStarTagByIndex(i)) << i;
  }
  EXPECT_TRUE(PlayerInfo::GetSpawnStarTagByIndex(6));  // only stages 0 to 5 are cleared
  EXPECT_TRUE(PlayerInfo::GetHitStarTagByIndex(6));
}

}  // namespace

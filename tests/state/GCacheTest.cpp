// GCache: fresh-install values, the first-day analytics of the ad and cash-out counters, check-in,
// online-box fragments, cash-out allowances, the per-day rollover and the new player's knife count.
#include "state/GCache.h"

#include "engine/store/PlayerPrefs.h"
#include "state/PlayerInfo.h"
#include "state/StateFixture.h"
#include "foundation/EventConst.h"

using engine::PlayerPrefs;
using statetest::EventCounter;
using statetest::kJan1;
using statetest::kJan1DayStamp;
using statetest::kJan1Rollover;

namespace {

// Gives the suite its own name over the shared state fixture, whose SetNow moves the clock and
// whose RecordAnalytics goes before each test that reads the names in sent. Day changes are made
// by moving that clock, so no test waits for real time.
class GCacheTest : public statetest::StateFixture {};

TEST_F(GCacheTest, FreshInstall) {
  EXPECT_TRUE(GCache::IsOrganic());
  EXPECT_EQ(GCache::FragmentCount(), 0);
  EXPECT_TRUE(GCache::CanSign());
  EXPECT_EQ(GCache::SignDays(), 0);
  EXPECT_EQ(GCache::GetDailyAds(), 0);
  EXPECT_EQ(GCache::GetTotalAds(), 0);
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 0);
  EXPECT_EQ(GCache::DailyOnlineBoxCount(), 0);
  EXPECT_EQ(GCache::DailyOnlineBoxReward(), 0);
  EXPECT_EQ(GCache::TotalOnlineBoxReward(), 0);
  EXPECT_EQ(GCache::GetRedeemTokenAdTimes(), 0);
  EXPECT_EQ(GCache::GetRedeemOnlyAdTimes(), 0);
  EXPECT_EQ(GCache::GetFloatBoxTokenTimes(), 0);
  EXPECT_EQ(GCache::GetSpinTimes(), 0);
  EXPECT_EQ(GCache::GetLevelCount(), 0);
  // No cash-out was stored for these ids, so an id without a record must read as allowed, whatever
  // its number.
  for (int id : {0, 1, 2, 7, 1000}) {
    EXPECT_TRUE(GCache::GetDailyCanRedeem(id)) << id;
    EXPECT_TRUE(GCache::GetTotalCanRedeem(id)) << id;
  }
}

TEST_F(GCacheTest, AddDailyAdsFirstLoginDayEventsUpToFifty) {
  RecordAnalytics();
  EventCounter redeem(EventConst::UpdateRedeem);
  PlayerInfo::SetUserLoginDays(1);
  GCache::AddDailyAds(3);
  // Comparing the whole list also shows that a jump of 3 sends one event carrying the new count,
  // with nothing for 1 and 2.
  EXPECT_EQ(sent, std::vector<std::string>{"new_ad_watch_3"});
  GCache::AddDailyAds(46);  // 49
  sent.clear();
  GCache::AddDailyAds();  // the 50th
  EXPECT_EQ(sent, std::vector<std::string>{"new_ad_watch_50"});
  sent.clear();
  GCache::AddDailyAds();  // the 51st
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(GCache::GetDailyAds(), 51);
  EXPECT_EQ(GCache::GetTotalAds(), 51);
  EXPECT_EQ(PlayerPrefs::GetInt("daily_ads_" + std::to_string(kJan1DayStamp)), 51);
  // One notification per call, not per video: the calls added 3, 46, 1 and 1, which makes 51
  // videos but 4 notifications.
  EXPECT_EQ(redeem.n, 4);

  // Both the login day and the clock move on, so the daily count restarts at 1 while the lifetime
  // count goes from 51 to 52.
  PlayerInfo::SetUserLoginDays(2);
  SetNow(kJan1Rollover);
  GCache::AddDailyAds();
  EXPECT_TRUE(sent.empty());  // second login day: nothing sent
  EXPECT_EQ(GCache::GetDailyAds(), 1);
  EXPECT_EQ(GCache::GetTotalAds(), 52);
}

TEST_F(GCacheTest, AddDailyRedeemTimesFirstDayEventsUpToTen) {
  RecordAnalytics();
  PlayerInfo::SetUserLoginDays(1);
  for (int i = 0; i < 11; ++i) GCache::AddDailyRedeemTimes();
  // Asserted rather than expected, because front() and back() below need a non-empty list. The
  // eleventh call sends nothing but is still counted.
  ASSERT_EQ(sent.size(), 10u);
  EXPECT_EQ(sent.front(), "new_cashout_1");
  EXPECT_EQ(sent.back(), "new_cashout_10");
  EXPECT_EQ(GCache::GetDailyRedeemTimes(), 11);
}

TEST_F(GCacheTest, CheckInOncePerDayAndSevenInAll) {
  EventCounter sign(EventConst::UpdateSign);
  EventCounter fragment(EventConst::UpdateFragment);
  GCache::TodaySign(5);
  // A repeat on the same day must change nothing: fragments stay at 5, the day count at 1, and
  // neither event is posted again.
  GCache::TodaySign(5);
  EXPECT_EQ(GCache::FragmentCount(), 5);
  EXPECT_EQ(GCache::SignDays(), 1);
  EXPECT_FALSE(GCache::CanSign());
  EXPECT_EQ(sign.n, 1);
  EXPECT_EQ(fragment.n, 1);

  // Steps of 86400 seconds put each check-in on a new day. Six more at 5 fragments bring the
  // totals to 7 days and 35 fragments.
  for (int day = 1; day < 7; ++day) {
    SetNow(kJan1 + day * 86400);
    EXPECT_TRUE(GCache::CanSign()) << day;
    GCache::TodaySign(5);
  }
  EXPECT_EQ(GCache::SignDays(), 7);
  EXPECT_EQ(GCache::FragmentCount(), 35);
  SetNow(kJan1 + 7 * 86400);  // an eighth day: check-in is over for good
  EXPECT_FALSE(GCache::CanSign());
  GCache::TodaySign(5);
  EXPECT_EQ(GCache::FragmentCount(), 35);
  EXPECT_EQ(GCache::SignDays(), 7);
  EXPECT_EQ(sign.n, 7);
}

TEST_F(GCacheTest, OnlineBoxReward) {
  EventCounter fragment(EventConst::UpdateFragment);
  GCache::AddDailyOnlineBoxReward(0);
  EXPECT_EQ(fragment.n, 0);
  EXPECT_EQ(GCache::FragmentCount(), 0);

  GCache::AddDailyOnlineBoxReward(3);
  EXPECT_EQ(GCache::FragmentCount(), 3);
  EXPECT_EQ(GCache::DailyOnlineBoxReward(), 3);
  EXPECT_EQ(GCache::TotalOnlineBoxReward(), 3);
  EXPECT_EQ(fragment.n, 1);  // one commit, one balance event

  SetNow(kJan1Rollover);
  GCache::AddDailyOnlineBoxReward(4);
  EXPECT_EQ(GCache::DailyOnlineBoxReward(), 4);
  EXPECT_EQ(GCache::TotalOnlineBoxReward(), 7);
  EXPECT_EQ(GCache::FragmentCount(), 7);
}

TEST_F(GCacheTest, CashOutAllowances) {
  GCache::SetDailyRedeemed(2);
  // Despite its name this call uses up the lifetime allowance for the id, as the checks below
  // show.
  GCache::SetTotalCanRedeem(2);
  EXPECT_FALSE(GCache::GetDailyCanRedeem(2));
  EXPECT_FALSE(GCache::GetTotalCanRedeem(2));
  EXPECT_TRUE(GCache::GetDailyCanRedeem(3));
  EXPECT_TRUE(GCache::GetTotalCanRedeem(3));
  // The default of 1 tells a stored 0, meaning used today, from a missing key, which would read as
  // 1 and fail here.
  EXPECT_EQ(PlayerPrefs::GetInt("daily_redeem_2_" + std::to_string(kJan1DayStamp), 1), 0);
  SetNow(kJan1Rollover);
  // The daily flag is keyed by day stamp and so comes back after the rollover; the lifetime one
  // stays used.
  EXPECT_TRUE(GCache::GetDailyCanRedeem(2));
  EXPECT_FALSE(GCache::GetTotalCanRedeem(2));
}

// One row per counter that restarts each day, so a single test can run the same rollover check on
// all of them. The add action must raise the count by exactly 1.
struct DayCounter {
  const char* name;
  const char* key;  // prefix before the day stamp
  int (*get)();
  void (*add)();
};

// The lambdas fix the argument where the function takes an amount, since a plain pointer to it
// would not match add. They capture nothing, so they convert to function pointers.
const DayCounter kDayCounters[] = {
    {"rewarded videos", "daily_ads_", &GCache::GetDailyAds, [] { GCache::AddDailyAds(); }},
    {"cash-outs", "daily_redeem_times_", &GCache::GetDailyRedeemTimes, &GCache::AddDailyRedeemTimes},
    {"online boxes", "daily_onelinebox_", &GCache::DailyOnlineBoxCount, &GCache::AddDailyOnlineBox},
    {"online-box fragments", "daily_onlinereward_", &GCache::DailyOnlineBoxReward, [] { GCache::AddDailyOnlineBoxReward(1); }},
};

TEST_F(GCacheTest, PerDayCountersRollOverAt1600Utc) {
  for (const DayCounter& c : kDayCounters) {
    // The clock goes back to the last second of the day for each row. Rows don't disturb one
    // another because each prefix has its own keys.
    SetNow(kJan1Rollover - 1);
    c.add();
    c.add();
    EXPECT_EQ(c.get(), 2) << c.name;
    EXPECT_EQ(PlayerPrefs::GetInt(c.key + std::to_string(kJan1DayStamp)), 2) << c.name;
    SetNow(kJan1Rollover);
    EXPECT_EQ(c.get(), 0) << c.name;
    c.add();
    EXPECT_EQ(c.get(), 1) << c.name;
  }
  // Check-in follows the calendar day, not 24 hours elapsed: one made a second before the rollover
  // allows the next a second later.
  SetNow(kJan1Rollover - 1);
  GCache::TodaySign(1);
  SetNow(kJan1Rollover);
  EXPECT_TRUE(GCache::CanSign());
}

TEST_F(GCacheTest, LifetimeCountersAndFlags) {
  GCache::AddRedeemTokenAdTimes(2);
  GCache::AddRedeemTokenAdTimes(3);
  GCache::AddRedeemOnlyAdTimes(4);
  EXPECT_EQ(GCache::GetRedeemTokenAdTimes(), 5);
  EXPECT_EQ(GCache::GetRedeemOnlyAdTimes(), 4);

  GCache::AddSpinTimes();
  GCache::AddSpinTimes();
  EXPECT_EQ(GCache::GetSpinTimes(), 2);
  GCache::ResetSpinTimes();
  EXPECT_EQ(GCache::GetSpinTimes(), 0);
  GCache::AddLevelCount();
  EXPECT_EQ(GCache::GetLevelCount(), 1);
  GCache::ResetLevelCount();
  EXPECT_EQ(GCache::GetLevelCount(), 0);
  GCache::SetFloatBoxTokenTimes(3);
  EXPECT_EQ(GCache::GetFloatBoxTokenTimes(), 3);

  GCache::SetIsOrganic(false);
  // The stored flag is the inverse of the getter: 1 means not organic, 0 means organic.
  EXPECT_EQ(PlayerPrefs::GetInt("is_organic"), 1);
  EXPECT_FALSE(GCache::IsOrganic());
  GCache::SetIsOrganic(true);
  // The default of -1 proves that a 0 was written, not that the key is absent.
  EXPECT_EQ(PlayerPrefs::GetInt("is_organic", -1), 0);
  EXPECT_TRUE(GCache::IsOrganic());
  PlayerPrefs::SetString("is_organic", "no");  // unreadable: the default, organic
  EXPECT_TRUE(GCache::IsOrganic());
}

TEST_F(GCacheTest, NewUserPowerCountsOnlyDuringTheFirstLaunch) {
  RecordAnalytics();
  GCache::NewUserPower();  // no start-up flag hooked in: a later launch
  GameHooks::startup->isNewUser = [] { return false; };
  GCache::NewUserPower();
  EXPECT_EQ(PlayerPrefs::GetInt("new_user_power"), 0);
  EXPECT_TRUE(sent.empty());

  GameHooks::startup->isNewUser = [] { return true; };
  for (int i = 0; i < 99; ++i) GCache::NewUserPower();
  sent.clear();
  GCache::NewUserPower();
  EXPECT_EQ(sent, std::vector<std::string>{"new_power_100"});
  sent.clear();
  GCache::NewUserPower();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(PlayerPrefs::GetInt("new_user_power"), 101);
}

}  // namespace

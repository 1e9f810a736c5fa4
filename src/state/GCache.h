// GCache: persistent counters and flags the reward, cash-out and analytics features share.
//
// Rewarded videos (today and ever), cash-out allowances and cash-outs, the fragment balance, check-in
// and online-box progress, wheel spins toward the bonus box, levels since the level-start interstitial,
// the organic-install flag and the knife count of a brand-new player. No state of its own: every call
// reads and writes the store at once. Per-day keys end in the UTC+8 day stamp. The rules that decide
// with these counts belong to the features; this class only counts, dispatches the events named below
// on the Default channel and sends the first-day analytics events. Main thread only.
#pragma once
#include <string>

class GCache {
 public:
  // ---- rewarded videos ----
  static int GetDailyAds();                 // "daily_ads_{day}", 0
  static int GetTotalAds();                 // "total_ads", 0
  // Ad manager, for every paying video: counts it today and ever, sends "new_ad_watch_{n}" on the first
  // login day up to the 50th, dispatches UpdateRedeem.
  static void AddDailyAds(int i = 1);

  // ---- cash-out allowances (tier id) ----
  static bool GetDailyCanRedeem(int id);    // "daily_redeem_{id}_{day}" is 1 (default)
  static void SetDailyRedeemed(int id);     // writes 0 for today
  static bool GetTotalCanRedeem(int id);    // "total_redeem_{id}" is 1 (default)
  static void SetTotalCanRedeem(int id);    // writes 0 for good
  // The key holding tier `id`'s allowance now (today's for a daily tier): 0 used, absent or 1 free.
  static std::string RedeemAllowanceKey(int id, bool daily);
  static int GetDailyRedeemTimes();         // "daily_redeem_times_{day}", 0
  // Cash-out rules, after a successful cash-out: +1, and "new_cashout_{n}" on the first login day up to 10.
  static void AddDailyRedeemTimes();
  static int GetRedeemTokenAdTimes();       // "redeem_token_ad_times", 0
  static void AddRedeemTokenAdTimes(int n);
  static int GetRedeemOnlyAdTimes();        // "redeem_only_ad_times", 0
  static void AddRedeemOnlyAdTimes(int n);

  // ---- install attribution ----
  static bool IsOrganic();                  // "is_organic" is 0 or absent
  static void SetIsOrganic(bool isOrganic); // 0 for organic, 1 for attributed

  // ---- fragments, check-in, online box ----
  static int FragmentCount();               // "user_fragment", 0 (the Wallet's)
  // A fragment movement through the Wallet (a negative n is a debit, refused when short); the Wallet
  // dispatches UpdateFragment.
  static void AddFragmentCount(int n = 1, const std::string& source = "fragments");
  static int SignDays();                    // "user_sign_days", 0: check-ins ever (at most 7)
  // Check-in: false after seven check-ins, otherwise true until today's check-in.
  static bool CanSign();
  // Check-in, when the day's reward is claimed: pays `reward` fragments, marks today, counts the day and
  // dispatches UpdateSign. Does nothing when CanSign() is false.
  static void TodaySign(int reward);
  static int DailyOnlineBoxCount();         // "daily_onelinebox_{day}", 0
  static void AddDailyOnlineBox();
  static int DailyOnlineBoxReward();        // "daily_onlinereward_{day}", 0
  static int TotalOnlineBoxReward();        // "total_onlinereward", 0
  // Online box, after a claim: pays `count` fragments, adds them to today's and the lifetime online-box
  // totals, in one commit (UpdateFragment once). 0 does nothing.
  static void AddDailyOnlineBoxReward(int count);
  // The same two totals without paying (the box owes its fragments until their flight lands).
  static void CountOnlineBoxReward(int count);

  // ---- floating box, wheel, interstitial pacing ----
  static int GetFloatBoxTokenTimes();       // "float_box_cache", 0
  static void SetFloatBoxTokenTimes(int times);
  static int GetSpinTimes();                // "spin_box_times", 0
  static void AddSpinTimes();
  static void ResetSpinTimes();
  static int GetLevelCount();               // "inter_level_count", 0
  static void AddLevelCount();
  static void ResetLevelCount();

  // Knife thrower, for every knife: during the first launch only, counts it ("new_user_power") and sends
  // "new_power_{n}" up to the 100th.
  static void NewUserPower();
};

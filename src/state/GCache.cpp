#include "state/GCache.h"

#include "state/GameHooks.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "state/Wallet.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "foundation/GameTools.h"

namespace {

std::string Today() { return std::to_string(GameTools::GetTimeStampStart()); }

// An absent key counts from 0, so the first add creates it.
void Add(const std::string& key, int n) { LocalDataTool::SetInt(key, LocalDataTool::GetInt(key, 0) + n); }

void Dispatch(int id) { EventCenter::Get(GameElement::Default).Dispatch(id); }

bool FirstLoginDay() { return PlayerInfo::UserLoginDays() == 1; }

}  // namespace

// ---- rewarded videos ----

int GCache::GetDailyAds() { return LocalDataTool::GetInt("daily_ads_" + Today(), 0); }
int GCache::GetTotalAds() { return LocalDataTool::GetInt("total_ads", 0); }

void GCache::AddDailyAds(int i) {
  const std::string key = "daily_ads_" + Today();
  const int n = LocalDataTool::GetInt(key, 0) + i;
  if (FirstLoginDay() && n <= 50) GameHooks::SendEvent("new_ad_watch_" + std::to_string(n));
  // The day's and the lifetime count go in together: the lifetime one gates cash-out tiers.
  Wallet::Commit([&] {
    LocalDataTool::SetInt(key, n);
    Add("total_ads", i);
  });
  Dispatch(EventConst::UpdateRedeem);
}

// ---- cash-out allowances ----

bool GCache::GetDailyCanRedeem(int id) {
  return LocalDataTool::GetInt("daily_redeem_" + std::to_string(id) + "_" + Today(), 1) == 1;
}
void GCache::SetDailyRedeemed(int id) { LocalDataTool::SetInt("daily_redeem_" + std::to_string(id) + "_" + Today(), 0); }
bool GCache::GetTotalCanRedeem(int id) { return LocalDataTool::GetInt("total_redeem_" + std::to_string(id), 1) == 1; }
void GCache::SetTotalCanRedeem(int id) { LocalDataTool::SetInt("total_redeem_" + std::to_string(id), 0); }
std::string GCache::RedeemAllowanceKey(int id, bool daily) {
  return daily ? "daily_redeem_" + std::to_string(id) + "_" + Today() : "total_redeem_" + std::to_string(id);
}

int GCache::GetDailyRedeemTimes() { return LocalDataTool::GetInt("daily_redeem_times_" + Today(), 0); }
void GCache::AddDailyRedeemTimes() {
  const std::string key = "daily_redeem_times_" + Today();
  const int n = LocalDataTool::GetInt(key, 0) + 1;
  LocalDataTool::SetInt(key, n);
  if (n <= 10 && FirstLoginDay()) GameHooks::SendEvent("new_cashout_" + std::to_string(n));
}

int GCache::GetRedeemTokenAdTimes() { return LocalDataTool::GetInt("redeem_token_ad_times", 0); }
void GCache::AddRedeemTokenAdTimes(int n) { Add("redeem_token_ad_times", n); }
int GCache::GetRedeemOnlyAdTimes() { return LocalDataTool::GetInt("redeem_only_ad_times", 0); }
void GCache::AddRedeemOnlyAdTimes(int n) { Add("redeem_only_ad_times", n); }

// ---- install attribution ----

bool GCache::IsOrganic() { return LocalDataTool::GetInt("is_organic", 0) == 0; }
// Stored inverted, so an install with no attribution written yet reads as organic.
void GCache::SetIsOrganic(bool isOrganic) { LocalDataTool::SetInt("is_organic", isOrganic ? 0 : 1); }

// ---- fragments, check-in, online box ----

int GCache::FragmentCount() { return Wallet::Fragments(); }
void GCache::AddFragmentCount(int n, const std::string& source) {
  if (n >= 0) Wallet::CreditUnits(Currency::Fragment, n, source);
  else Wallet::DebitUnits(Currency::Fragment, -static_cast<int64_t>(n), source);
}

int GCache::SignDays() { return LocalDataTool::GetInt("user_sign_days", 0); }

bool GCache::CanSign() {
  // Stored days 0 to 6 leave room for check-ins one to seven; at 7 the daily mark no longer
  // matters.
  if (SignDays() > 6) return false;
  return !LocalDataTool::GetBool("daily_sign_" + Today());
}

void GCache::TodaySign(int reward) {
  if (!CanSign()) return;
  Wallet::Commit([&] {
    AddFragmentCount(reward, "check_in");
    LocalDataTool::SetBool("daily_sign_" + Today(), true);
    LocalDataTool::SetInt("user_sign_days", SignDays() + 1);
  });
  Dispatch(EventConst::UpdateSign);
}

int GCache::DailyOnlineBoxCount() { return LocalDataTool::GetInt("daily_onelinebox_" + Today(), 0); }
void GCache::AddDailyOnlineBox() { Add("daily_onelinebox_" + Today(), 1); }
int GCache::DailyOnlineBoxReward() { return LocalDataTool::GetInt("daily_onlinereward_" + Today(), 0); }
int GCache::TotalOnlineBoxReward() { return LocalDataTool::GetInt("total_onlinereward", 0); }

void GCache::CountOnlineBoxReward(int count) {
  if (count == 0) return;
  Wallet::Commit([&] {
    Add("daily_onlinereward_" + Today(), count);
    Add("total_onlinereward", count);
  });
}

void GCache::AddDailyOnlineBoxReward(int count) {
  if (count == 0) return;
  Wallet::Commit([&] {
    AddFragmentCount(count, "online_box");
    CountOnlineBoxReward(count);
  });
}

// ---- floating box, wheel, interstitial pacing ----

int GCache::GetFloatBoxTokenTimes() { return LocalDataTool::GetInt("float_box_cache", 0); }
void GCache::SetFloatBoxTokenTimes(int times) { LocalDataTool::SetInt("float_box_cache", times); }
int GCache::GetSpinTimes() { return LocalDataTool::GetInt("spin_box_times", 0); }
void GCache::AddSpinTimes() { Add("spin_box_times", 1); }
void GCache::ResetSpinTimes() { LocalDataTool::SetInt("spin_box_times", 0); }
int GCache::GetLevelCount() { return LocalDataTool::GetInt("inter_level_count", 0); }
void GCache::AddLevelCount() { Add("inter_level_count", 1); }
void GCache::ResetLevelCount() { LocalDataTool::SetInt("inter_level_count", 0); }

void GCache::NewUserPower() {
  if (!GameHooks::startup->isNewUser || !GameHooks::startup->isNewUser()) return;
  const int n = LocalDataTool::GetInt("new_user_power", 0) + 1;
  LocalDataTool::SetInt("new_user_power", n);
  if (n <= 100) GameHooks::SendEvent("new_power_" + std::to_string(n));
}

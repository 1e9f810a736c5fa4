#include "cashout/RedeemConfig.h"

#include <algorithm>
#include <set>
#include <string>

#include "backend/ABTestManager.h"
#include "cashout/RedeemLedger.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/store/PlayerPrefs.h"
#include "foundation/EventCenter.h"
#include "foundation/EventConst.h"
#include "native/Platform.h"
#include "state/GCache.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "ui/DialogLayerManager.h"

namespace {

// The scratch fields real and status keep their defaults from RedeemBean.
RedeemBean Tier(int id, int sdk, int rupiah, int tokens, bool newUser, int limitType, std::vector<RedeemLimit> limits) {
  RedeemBean b;
  b.id = id;
  b.sdk_id = sdk;
  b.in_amount = rupiah;
  b.out_amount = tokens;
  b.is_newuser = newUser;
  b.limit_type = limitType;
  b.limits = std::move(limits);
  return b;
}

constexpr int kDaily = 1;
constexpr int kOnce = 2;

RedeemLimit Ad(int n) { return {n, "ad"}; }
RedeemLimit Login(int n) { return {n, "login"}; }

std::vector<RedeemBean> BuiltInA() {
  return {
      Tier(1, 653, 300, 30000, true, kOnce, {Ad(10)}),
      Tier(2, 653, 300, 30000, false, kDaily, {Ad(30)}),
      Tier(3, 654, 1000, 100000, false, kDaily, {Login(2), Ad(80)}),
      Tier(4, 655, 2000, 200000, false, kOnce, {Login(3), Ad(200)}),
      Tier(5, 656, 5000, 500000, false, kOnce, {Ad(500)}),
      Tier(6, 657, 10000, 1000000, false, kOnce, {Ad(700)}),
      Tier(7, 658, 20000, 2000000, false, kOnce, {Ad(1400)}),
      Tier(8, 659, 50000, 5000000, false, kOnce, {Ad(3500)}),
      Tier(9, 660, 100000, 10000000, false, kOnce, {Ad(6990)}),
      Tier(10, 661, 200000, 20000000, false, kOnce, {Ad(13980)}),
  };
}

std::vector<RedeemBean> BuiltInB() {
  return {
      Tier(1, 653, 300, 30000, true, kOnce, {Ad(15)}),
      Tier(2, 653, 300, 30000, false, kDaily, {Login(2), Ad(30)}),
      Tier(3, 654, 1000, 100000, false, kOnce, {Login(3), Ad(100)}),
      Tier(4, 655, 2000, 200000, false, kOnce, {Ad(270)}),
      Tier(8, 659, 50000, 5000000, false, kOnce, {Ad(3500)}),
      Tier(9, 660, 100000, 10000000, false, kOnce, {Ad(6990)}),
      Tier(10, 661, 200000, 20000000, false, kOnce, {Ad(13980)}),
  };
}

// A table from the "cashout_tiers" setting (a what-if of the economy report), else the built-in one.
std::vector<RedeemBean> FromSettings(const char* group, std::vector<RedeemBean> builtIn) {
  const nlohmann::json all = engine::Settings::Get("cashout_tiers");
  if (all.is_null()) return builtIn;
  std::vector<RedeemBean> t;
  std::string error;
  if (!all.is_object() || !all.contains(group) || !RedeemConfig::ParseTable(all[group], t, error)) {
    engine::Log::Error(std::string("settings: cashout_tiers: group ") + group + ": " +
                       (error.empty() ? "missing" : error) + "; the built-in table is used");
    return builtIn;
  }
  return t;
}

// The game's two tables: built on first use (from the settings then) and constant until a new game
// (a slot of the game context).
struct Tables {
  bool built = false;
  std::vector<RedeemBean> a, b;
};
Tables& TheTables() {
  Tables& t = GameContext::Current().Get<Tables>();
  if (!t.built) {
    t.a = FromSettings("A", BuiltInA());
    t.b = FromSettings("B", BuiltInB());
    t.built = true;
  }
  return t;
}

}  // namespace

std::vector<RedeemBean> RedeemConfig::BuiltIn(bool groupB) { return groupB ? BuiltInB() : BuiltInA(); }

const std::vector<RedeemBean>& RedeemConfig::configs() { return TheTables().a; }
const std::vector<RedeemBean>& RedeemConfig::configs_B() { return TheTables().b; }

bool RedeemConfig::ParseTable(const nlohmann::json& j, std::vector<RedeemBean>& out, std::string& error) {
  out.clear();
  if (!j.is_array() || j.empty()) return error = "a table is a non-empty list of tiers", false;
  std::set<int> ids;
  for (size_t i = 0; i < j.size(); ++i) {
    const nlohmann::json& t = j[i];
    const std::string at = "tier " + std::to_string(i + 1) + ": ";
    if (!t.is_object()) return error = at + "not an object", false;
    auto whole = [&](const char* key, int lo, int hi, int& v) {
      if (!t.contains(key) || !t[key].is_number_integer() || t[key].get<int64_t>() < lo || t[key].get<int64_t>() > hi)
        return error = at + key + " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
               false;
      v = t[key].get<int>();
      return true;
    };
    RedeemBean b;
    if (!whole("id", 1, 1000, b.id) || !whole("sdk_id", 0, 1000000, b.sdk_id) ||
        !whole("rupiah", 1, 100000000, b.in_amount) || !whole("tokens", 0, 2000000000, b.out_amount))
      return false;
    if (!ids.insert(b.id).second) return error = at + "id " + std::to_string(b.id) + " appears twice", false;
    for (const char* flag : {"new_player", "daily"})
      if (t.contains(flag) && !t[flag].is_boolean()) return error = at + flag + " must be true or false", false;
    b.is_newuser = t.value("new_player", false);
    b.limit_type = t.value("daily", false) ? kDaily : kOnce;
    if (!t.contains("limits") || !t["limits"].is_array()) return error = at + "limits must be a list", false;
    for (const nlohmann::json& l : t["limits"]) {
      if (!l.is_object() || l.size() != 1 || !(l.contains("ad") || l.contains("login")) ||
          !l.begin()->is_number_integer() || l.begin()->get<int64_t>() < 0 || l.begin()->get<int64_t>() > 1000000)
        return error = at + "a limit is {\"ad\": N} or {\"login\": N} with N a whole number from 0", false;
      b.limits.push_back({l.begin()->get<int>(), l.begin().key()});
    }
    out.push_back(b);
  }
  return true;
}

nlohmann::json RedeemConfig::TableJson(const std::vector<RedeemBean>& table) {
  nlohmann::json out = nlohmann::json::array();
  for (const RedeemBean& b : table) {
    nlohmann::json limits = nlohmann::json::array();
    for (const RedeemLimit& l : b.limits) limits.push_back({{l.condition, l.limit}});
    out.push_back({{"id", b.id}, {"sdk_id", b.sdk_id}, {"rupiah", b.in_amount}, {"tokens", b.out_amount},
                   {"new_player", b.is_newuser}, {"daily", b.daily()}, {"limits", limits}});
  }
  return out;
}

// A slot value other than "B" selects the first table.
bool RedeemConfig::GroupB() { return ABTestManager::GetAB(ABType::RedeemNew) == "B"; }

const std::vector<RedeemBean>& RedeemConfig::GetConfig() { return GroupB() ? configs_B() : configs(); }

bool RedeemConfig::Available(const RedeemBean& b) {
  return b.daily() ? GCache::GetDailyCanRedeem(b.id) : GCache::GetTotalCanRedeem(b.id);
}

int RedeemConfig::AdsFor(const RedeemBean& b) { return b.daily() ? GCache::GetDailyAds() : GCache::GetTotalAds(); }

int RedeemConfig::NewUserThreshold() {
  const bool b = GroupB();
  return GCache::IsOrganic() ? (b ? 15 : 10) : (b ? 10 : 8);
}

namespace {

// The tier's condition, for the panel and the block: the first unmet one in list order, else the last
// "ad" condition. Fills count, real, limit and shortBy; the block of the unmet one, or None.
RedeemBlock Condition(const RedeemBean& b, int days, RedeemCheck& c) {
  const int today = GCache::GetDailyAds();
  if (b.is_newuser) {
    // The new-player tier is judged by its group's threshold on today's videos, not by its own limit.
    c.count = RedeemCheck::Count::Videos;
    c.real = today;
    c.limit = RedeemConfig::NewUserThreshold();
    c.shortBy = std::max(0, c.limit - c.real);
    return c.real < c.limit ? RedeemBlock::VideosToday : RedeemBlock::None;
  }
  const int ads = b.daily() ? today : GCache::GetTotalAds();
  for (const RedeemLimit& l : b.limits) {
    if (l.condition == "login" && days < l.limit) {
      c.count = RedeemCheck::Count::LoginDays;
      c.real = days;
      c.limit = l.limit;
      c.shortBy = l.limit - days;
      return RedeemBlock::LoginDays;
    }
    if (l.condition == "ad" && ads < l.limit) {
      c.count = RedeemCheck::Count::Videos;
      c.real = ads;
      c.limit = l.limit;
      c.shortBy = l.limit - ads;
      return b.daily() ? RedeemBlock::VideosToday : RedeemBlock::VideosTotal;
    }
  }
  if (!b.limits.empty() && b.limits.back().condition == "ad") {
    c.count = RedeemCheck::Count::Videos;
    c.real = ads;
    c.limit = b.limits.back().limit;
  }
  return RedeemBlock::None;
}

}  // namespace

int RedeemConfig::Offered() {
  const int days = PlayerInfo::UserLoginDays();
  for (const RedeemBean& b : GetConfig())
    if (Available(b) && !(b.is_newuser && days > 1)) return b.id;
  return 0;
}

namespace {

// Check's answer with `busy` standing for an open or pending cash-out.
RedeemCheck Decide(int id, bool busy) {
  RedeemCheck c;
  c.tier = id;
  const RedeemBean* tier = RedeemConfig::FindTier(id);
  if (!tier) return c;
  const int days = PlayerInfo::UserLoginDays();
  if (!RedeemConfig::Available(*tier)) {
    // Used: its last condition shows full.
    c.block = RedeemBlock::Used;
    if (!tier->limits.empty()) {
      c.real = c.limit = tier->limits.back().limit;
      if (tier->limits.back().condition == "ad") c.count = RedeemCheck::Count::Videos;
    }
    return c;
  }
  if (tier->is_newuser && days > 1) {
    c.block = RedeemBlock::NewPlayerOnly;
    return c;
  }
  c.offered = RedeemConfig::Offered() == id;
  const RedeemBlock unmet = Condition(*tier, days, c);
  const int gold = GameManager::Gold();
  if (busy)
    c.block = RedeemBlock::Pending;
  else if (!c.offered)
    c.block = RedeemBlock::NotFirst;
  else if (gold < tier->out_amount)
    c.block = RedeemBlock::Tokens;
  else
    c.block = unmet;
  if (c.block == RedeemBlock::Tokens)
    c.shortBy = tier->out_amount - gold;
  else if (c.block != unmet)
    c.shortBy = 0;
  return c;
}

}  // namespace

RedeemCheck RedeemConfig::Check(int id) { return Decide(id, RedeemLedger::Busy()); }

bool RedeemConfig::CanRedeem() {
  // The pointers leave an open or pending cash-out out: they show what the tier on offer would allow.
  const int offered = Offered();
  return offered && Decide(offered, false).allowed();
}

const char* RedeemConfig::BlockName(RedeemBlock b) {
  switch (b) {
    case RedeemBlock::None: return "";
    case RedeemBlock::NotInTable: return "not_in_table";
    case RedeemBlock::Used: return "tier_used";
    case RedeemBlock::NewPlayerOnly: return "new_player_only";
    case RedeemBlock::Pending: return "cashout_pending";
    case RedeemBlock::NotFirst: return "another_tier_first";
    case RedeemBlock::Tokens: return "tokens";
    case RedeemBlock::LoginDays: return "login_days";
    case RedeemBlock::VideosToday: return "videos_today";
    case RedeemBlock::VideosTotal: return "videos_total";
  }
  return "";
}

RedeemConfig::Block RedeemConfig::NextTierBlock() {
  const int offered = Offered();
  if (!offered) return {0, "all_tiers_done"};
  return {offered, BlockName(Check(offered).block)};
}

const RedeemBean* RedeemConfig::FindTier(int id) {
  for (const RedeemBean& b : GetConfig())
    if (b.id == id) return &b;
  return nullptr;
}

std::string RedeemConfig::AllowanceKey(int id) {
  const RedeemBean* tier = FindTier(id);
  return tier ? GCache::RedeemAllowanceKey(id, tier->daily()) : std::string();
}

bool RedeemConfig::CountCashout(int id) {
  const RedeemBean* tier = FindTier(id);
  if (!tier) return false;
  if (tier->daily())
    GCache::SetDailyRedeemed(id);
  else
    GCache::SetTotalCanRedeem(id);
  if (id == 1) Platform::SendEvent("new_RP300");
  GCache::AddDailyRedeemTimes();
  if (PlayerInfo::UserLoginDays() > 1) LocalDataTool::SetBool(kCloseRedeemInter, true);
  return true;
}

void RedeemConfig::ShowCashoutDone() {
  // The panel redraws on RedeemDone (it is not told by the balances' UpdateRedeem, which a token video
  // also raises while its counting label must still count up when the dialog closes).
  EventCenter::Get(GameElement::Default).Dispatch(EventConst::RedeemDone);
  if (DialogLayerManager* m = DialogLayerManager::intance.Get()) m->CreateLayerByName("RedeemTipsLayer");
  EventCenter::Get(GameElement::Default).Dispatch(EventConst::UpdateRedeem);
}

void RedeemConfig::SetRedeemSuccess(int id) {
  if (!FindTier(id)) {
    // Nothing was cashed out of the current table: no allowance, no confirmation, no event.
    engine::Log::Warn("cash-out: success reported for tier " + std::to_string(id) + ", which the current table lacks; ignored");
    return;
  }
  // The allowance, the count and the interstitial flag are one change of the store, kept through a power cut.
  const bool stored = engine::PlayerPrefs::Transaction([&] { CountCashout(id); }, engine::Durability::PowerLoss);
  if (!stored) engine::Log::Error("cash-out: the allowance of tier " + std::to_string(id) + " could not be stored");
  ShowCashoutDone();
}

#include "cashout/RedeemConfig.h"

#include <string>

#include "backend/ABTestManager.h"
#include "cashout/RedeemLayer.h"
#include "engine/core/Log.h"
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

}  // namespace

const std::vector<RedeemBean>& RedeemConfig::configs() {
  static const std::vector<RedeemBean> t = {  // a constant table: built once, never changed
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
  return t;
}

const std::vector<RedeemBean>& RedeemConfig::configs_B() {
  static const std::vector<RedeemBean> t = {  // a constant table: built once, never changed
      Tier(1, 653, 300, 30000, true, kOnce, {Ad(15)}),
      Tier(2, 653, 300, 30000, false, kDaily, {Login(2), Ad(30)}),
      Tier(3, 654, 1000, 100000, false, kOnce, {Login(3), Ad(100)}),
      Tier(4, 655, 2000, 200000, false, kOnce, {Ad(270)}),
      Tier(8, 659, 50000, 5000000, false, kOnce, {Ad(3500)}),
      Tier(9, 660, 100000, 10000000, false, kOnce, {Ad(6990)}),
      Tier(10, 661, 200000, 20000000, false, kOnce, {Ad(13980)}),
  };
  return t;
}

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

bool RedeemConfig::CanRedeem() {
  const int gold = GameManager::Gold();
  const int days = PlayerInfo::UserLoginDays();
  const RedeemBean* candidate = nullptr;
  for (const RedeemBean& b : GetConfig()) {
    if (!Available(b)) continue;
    if (gold < b.out_amount) return false;  // the first available tier decides
    if (!b.is_newuser) {
      candidate = &b;
      break;
    }
    if (days <= 1 && GCache::GetDailyAds() >= NewUserThreshold()) return true;
  }
  if (!candidate) return false;
  for (const RedeemLimit& l : candidate->limits) {
    if (l.condition == "login" && days < l.limit) return false;
    if (l.condition == "ad" && AdsFor(*candidate) < l.limit) return false;
  }
  return true;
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
  if (RedeemLayer* layer = RedeemLayer::instance.Get(); layer && layer->gameObject()->activeInHierarchy())
    layer->UpdateUI(true);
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

/*
 * Runs the load, show, close and reload cycle of the mediation ads, driven by the SDK's events.
 * InitMaxAds stores the unit ids, sets one listener and starts the SDK; its initialised event
 * starts the first loads and opens the show methods. A load event stores the ad's info, which
 * later supplies the network in the placement text and the revenue comparison. A hidden event
 * settles the ad through AdsDidClosed and then requests the next one. The rest turns a revenue
 * into plain decimal text for those reports.
 */
#include "ads/MaxAdsController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ads/ADManager.h"
#include "backend/ABTestManager.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "native/Platform.h"

namespace {

// Asked afresh at each use, so loading an interstitial and handling its close each go by the group
// at that moment.
bool InterAdB() { return ABTestManager::GetAB(ABType::InterAd) == "B"; }

// Plain decimal text of sign, digits and a decimal point moved by `exp10` places; exact (no binary
// rounding), as a decimal type would hold it.
std::string ShiftPoint(bool negative, std::string intDigits, std::string fracDigits, long exp10) {
  std::string digits = intDigits + fracDigits;
  // Traced for 1.5E-05: the digits are "15" and the point is 1 - 5 = -4, so four zeros go in
  // front, giving "000015" with the point at 0, and the result is "0.000015".
  long point = static_cast<long>(intDigits.size()) + exp10;  // position of the point within `digits`
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  } else if (point > static_cast<long>(digits.size())) {
    // Pads on the right when the point lies past the last digit: 2E+03 has the digit "2" and the
    // point at 4, so three zeros make "2000".
    digits.append(static_cast<size_t>(point) - digits.size(), '0');
  }
  std::string ip = digits.substr(0, static_cast<size_t>(point));
  std::string fp = digits.substr(static_cast<size_t>(point));
  // For an all-zero or empty part the search returns npos; min turns that into the full length, so
  // the whole part is erased and becomes "0" below.
  ip.erase(0, std::min(ip.find_first_not_of('0'), ip.size()));
  if (ip.empty()) ip = "0";
  std::string out = ip;
  if (!fp.empty()) out += "." + fp;
  // Keeps a minus sign off a zero: "-0.00" comes out as "0.00".
  const bool zero = out.find_first_not_of("0.") == std::string::npos;
  return (negative && !zero) ? "-" + out : out;
}

}  // namespace

// ---- set-up and loads ----

void MaxAdsController::InitMaxAds(const std::string& reward, const std::string& inters) {
  if (IsMaxInitSuccess) return;
  MediationSdk* sdk = MediationSdk::Get();
  if (!sdk) {
    engine::Log::Warn("ads: no mediation SDK installed; rewarded videos come from the native SDK only");
    return;
  }
  reward_unit_id = reward;
  inters_unit_id = inters;
  // IsMaxInitSuccess turns true only in the SDK's event, so a second call can still get this far;
  // listening_ keeps the listener from being set twice.
  if (!listening_) {
    listening_ = true;
    engine::Ref<MaxAdsController> self(this);
    // Handlers reach the controller through a weak handle: a destroyed controller hears nothing.
    MediationListener l;
    l.OnSdkInitialized = [self] { if (self) self->OnSdkInitialized(); };
    l.OnRewardedAdLoaded = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnRewardedAdLoadedEvent(u, i); };
    l.OnRewardedAdLoadFailed = [self](const std::string& u, const MediationErrorInfo& e) { if (self) self->OnRewardedAdLoadFailedEvent(u, e); };
    l.OnRewardedAdDisplayFailed = [self](const std::string& u, const MediationErrorInfo& e, const MediationAdInfo& i) { if (self) self->OnRewardedAdDisplayFailedEvent(u, e, i); };
    l.OnRewardedAdDisplayed = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnRewardedAdDisplayedEvent(u, i); };
    l.OnRewardedAdClicked = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnRewardedAdClickedEvent(u, i); };
    l.OnRewardedAdHidden = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnRewardedAdHiddenEvent(u, i); };
    l.OnRewardedAdReceivedReward = [self](const std::string& u, const std::string& r, const MediationAdInfo& i) { if (self) self->OnRewardedAdReceivedRewardEvent(u, r, i); };
    l.OnInterstitialLoaded = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnInterstitialLoadedEvent(u, i); };
    l.OnInterstitialLoadFailed = [self](const std::string& u, const MediationErrorInfo& e) { if (self) self->OnInterstitialLoadFailedEvent(u, e); };
    l.OnInterstitialAdDisplayFailed = [self](const std::string& u, const MediationErrorInfo& e, const MediationAdInfo& i) { if (self) self->OnInterstitialDisplayFailedEvent(u, e, i); };
    l.OnInterstitialHidden = [self](const std::string& u, const MediationAdInfo& i) { if (self) self->OnInterstitialHiddenEvent(u, i); };
    // Set before InitializeSdk, so that the initialised event, which starts the first loads, finds
    // its handler.
    sdk->SetListener(std::move(l));
  }
  sdk->SetUserId(Platform::AppflyersID());
  sdk->SetVerboseLogging(false);
  sdk->SetSdkKey(engine::Settings::GetString("MaxSdkKey"));
  sdk->InitializeSdk();
}

void MaxAdsController::OnSdkInitialized() {
  // The loads do not look at the flag, so they can go first. Once it is set, InitMaxAds returns at
  // once and ShowReward and ShowInters get past their first check.
  LoadAds();
  IsMaxInitSuccess = true;
}

void MaxAdsController::LoadAds() {
  LoadRewardAd();
  if (InterAdB()) LoadIntersAd();
}

void MaxAdsController::LoadRewardAd() {
  engine::Log::Debug("ads: loading rewarded unit");
  if (MediationSdk* sdk = MediationSdk::Get()) sdk->LoadRewardedAd(reward_unit_id);
}

void MaxAdsController::LoadIntersAd() {
  engine::Log::Debug("ads: loading interstitial unit");
  if (MediationSdk* sdk = MediationSdk::Get()) sdk->LoadInterstitial(inters_unit_id);
}

float MaxAdsController::RetryDelay(int attempt) {
  // The clamp also keeps the shift count valid however long the failures last: attempt 3 gives 8
  // s, attempts 6 and 9 both give 64 s.
  return static_cast<float>(1 << std::clamp(attempt, 0, 6));
}

// ---- readiness and showing ----

bool MaxAdsController::IsRewardReady() {
  MediationSdk* sdk = MediationSdk::Get();
  return IsMaxInitSuccess && sdk && sdk->IsRewardedAdReady(reward_unit_id);
}

bool MaxAdsController::IsInterVideoReady() {
  MediationSdk* sdk = MediationSdk::Get();
  // An empty id means there is no interstitial unit, so the SDK is not asked.
  return sdk && !inters_unit_id.empty() && sdk->IsInterstitialReady(inters_unit_id);
}

std::string MaxAdsController::PlacementFor(const std::string& adPos, const std::optional<MediationAdInfo>& info) const {
  // A missing info and an empty network name share one fallback, so "Respawn" becomes
  // "Respawn_EmptyNetworkName".
  const std::string network = (info && !info->NetworkName.empty()) ? info->NetworkName : "EmptyNetworkName";
  return adPos + "_" + network;
}

void MaxAdsController::ShowReward(const std::string& adPos) {
  MediationSdk* sdk = MediationSdk::Get();
  if (!IsMaxInitSuccess || !sdk) return;
  if (!sdk->IsRewardedAdReady(reward_unit_id)) {
    engine::Log::Debug("ads: rewarded video not ready for " + adPos);
    return;
  }
  // Cleared before each show: a true left from the previous video would pay for this one even if
  // the player closed it early.
  IsRewarded = false;
  sdk->ShowRewardedAd(reward_unit_id, PlacementFor(adPos, rewardInfo));
}

bool MaxAdsController::ShowInters(const std::string& adPos) {
  MediationSdk* sdk = MediationSdk::Get();
  if (!IsMaxInitSuccess || !sdk) return false;
  if (!sdk->IsInterstitialReady(inters_unit_id)) {
    engine::Log::Debug("ads: interstitial not ready for " + adPos);
    return false;
  }
  sdk->ShowInterstitial(inters_unit_id, PlacementFor(adPos, interInfo));
  return true;
}

bool MaxAdsController::IsInterEcpmHigh() const {
  return rewardInfo && interInfo && interInfo->Revenue > rewardInfo->Revenue;
}

// ---- rewarded events ----

void MaxAdsController::OnRewardedAdLoadedEvent(const std::string&, const MediationAdInfo& info) {
  rewardInfo = info;
  RewardRetryAttempt = 0;
}

void MaxAdsController::OnRewardedAdLoadFailedEvent(const std::string&, const MediationErrorInfo& error) {
  // Forgets the old ad's worth, which makes IsInterEcpmHigh false until a rewarded load succeeds
  // again.
  rewardInfo.reset();
  // Counted before the delay is computed, so the first failure waits 2 s rather than 1 s. A
  // successful load sets the count back to 0.
  ++RewardRetryAttempt;
  const float delay = RetryDelay(RewardRetryAttempt);
  engine::Log::Debug("ads: rewarded load failed (" + std::to_string(error.Code) + "), retry in " +
                     std::to_string(static_cast<int>(delay)) + " s");
  Invoke("LoadRewardAd", [this] { LoadRewardAd(); }, delay);
}

void MaxAdsController::OnRewardedAdDisplayFailedEvent(const std::string&, const MediationErrorInfo& error,
                                                      const MediationAdInfo&) {
  engine::Log::Info("ads: rewarded video failed to display (" + std::to_string(error.Code) + ")");
  // The request ends unpaid (guard cleared); the player is told the video was not ready.
  ADManager::OnMaxRewardVideoClose(false, false);
  // Requests a new video at once; only failed loads raise the retry count and wait.
  LoadRewardAd();
}

void MaxAdsController::OnRewardedAdDisplayedEvent(const std::string&, const MediationAdInfo& info) {
  engine::Log::Debug("ads: rewarded video displayed, " + info.Placement);
}

void MaxAdsController::OnRewardedAdClickedEvent(const std::string&, const MediationAdInfo&) {
  engine::Log::Debug("ads: rewarded video clicked");
}

void MaxAdsController::OnRewardedAdReceivedRewardEvent(const std::string&, const std::string&, const MediationAdInfo&) {
  // Only notes the reward; the payment waits for the hidden event, which reads this flag.
  IsRewarded = true;
}

void MaxAdsController::OnRewardedAdHiddenEvent(const std::string&, const MediationAdInfo& info) {
  // Settles by what IsRewarded holds now, so the reward event has to come before this one for the
  // video to count as paid.
  AdsDidClosed(AdsType::Reward, IsRewarded, info);
  LoadRewardAd();
}

// ---- interstitial events ----

void MaxAdsController::OnInterstitialLoadedEvent(const std::string&, const MediationAdInfo& info) {
  interInfo = info;
  IntersRetryAttempt = 0;
}

void MaxAdsController::OnInterstitialLoadFailedEvent(const std::string&, const MediationErrorInfo& error) {
  ++IntersRetryAttempt;
  const float delay = RetryDelay(IntersRetryAttempt);
  engine::Log::Debug("ads: interstitial load failed (" + std::to_string(error.Code) + "), retry in " +
                     std::to_string(static_cast<int>(delay)) + " s");
  Invoke("LoadIntersAd", [this] { LoadIntersAd(); }, delay);
}

void MaxAdsController::OnInterstitialDisplayFailedEvent(const std::string&, const MediationErrorInfo& error,
                                                        const MediationAdInfo& info) {
  engine::Log::Info("ads: interstitial failed to display (" + std::to_string(error.Code) + ")");
  interInfo = info;
  // As with a rewarded video that cannot be displayed, the reload is immediate and leaves the
  // retry count alone.
  LoadIntersAd();
}

void MaxAdsController::OnInterstitialHiddenEvent(const std::string&, const MediationAdInfo& info) {
  interInfo = info;
  // The listener has no reward event for interstitials, so a closed one is passed on as rewarded.
  AdsDidClosed(AdsType::Inters, true, info);
  LoadIntersAd();
}

// ---- close ----

void MaxAdsController::AdsDidClosed(AdsType type, bool reward, const MediationAdInfo& info) {
  if (!reward) {
    // A rewarded video closed before its reward: the request ends unpaid (guard cleared, toast).
    if (type == AdsType::Reward) ADManager::OnMaxRewardVideoClose(false);
    return;
  }
  const AdOutcome outcome = OutcomeOf(info);
  // The worth goes out before the close is reported; an ad that ended without its reward has
  // already returned and reports no worth.
  ADManager::OnMaxAdPaid(outcome);
  // The revenue is already plain decimal text from OutcomeOf, so this second conversion returns it
  // unchanged.
  Platform::WorthTrigger(ChangeDataToD(outcome.reven));
  if (type == AdsType::Inters) {
    // Outside group "B" the interstitial's worth is still reported above, but its close is not
    // passed to ADManager.
    if (InterAdB()) ADManager::OnMaxInterVideoClose();
  } else {
    ADManager::OnMaxRewardVideoClose(true);
  }
}

AdOutcome MaxAdsController::OutcomeOf(const MediationAdInfo& info) {
  // A revenue of 0.000015 is first written as "1.5E-05" and then expanded to "0.000015".
  return {info.AdUnitIdentifier, info.NetworkName, ChangeDataToD(DoubleText(info.Revenue))};
}

// ---- number text ----

std::string MaxAdsController::DoubleText(double v) {
  char buf[64];
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3". A NaN or
  // infinity prints as letters, which ChangeDataToD turns into "0".
  std::snprintf(buf, sizeof buf, "%.15G", v);
  return buf;
}

std::string MaxAdsController::ChangeDataToD(const std::string& strData) {
  // sign? digits [. digits] [E sign? digits]
  size_t i = 0;
  const std::string& s = strData;
  auto fail = [&s] {
    engine::Log::Warn("ads: revenue \"" + s.substr(0, 40) + "\" is not a number; taken as 0");
    return std::string("0");
  };
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string ip, fp;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ip += s[i++];
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) fp += s[i++];
  }
  // One digit on either side of the point is enough: ".5" and "5." pass, while "", "-" and "."
  // fail.
  if (ip.empty() && fp.empty()) return fail();
  long exp10 = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    std::string ed;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ed += s[i++];
    // A decimal holds 28 places; an exponent beyond that is not a revenue.
    if (ed.empty() || ed.size() > 3) return fail();
    // At most three digits reach this point, so stol cannot overflow or throw.
    exp10 = std::stol(ed);
    // Tested before the sign is applied, so the limit holds both ways: E+29 and E-29 are both
    // refused.
    if (exp10 > 28) return fail();
    if (eneg) exp10 = -exp10;
  }
  // The whole text has to be used up; "0.02 USD" stops at the space and gives "0", not "0.02".
  if (i != s.size()) return fail();
  if (ip.empty()) ip = "0";
  return ShiftPoint(negative, ip, fp, exp10);
}

void MaxAdsController::OnDestroy() { BaseSingleton<MaxAdsController>::OnDestroy(); }

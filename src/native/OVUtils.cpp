#include "native/OVUtils.h"

#include <charconv>
#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/store/PlayerPrefs.h"
#include "platform/NativeSdk.h"

namespace {

// Exact match: "y", "Yes" and the empty answer given when no SDK is installed all count as no.
bool IsYes(const std::string& s) { return s == "Y"; }

// A message from outside may be anything: keep log lines short and on one line.
std::string Shown(const std::string& s) {
  constexpr size_t kMax = 80;
  std::string out;
  for (char c : s.substr(0, kMax)) out += (c == '\n' || c == '\r') ? ' ' : c;
  // The size is that of the whole message: 200 bytes come out as the first 80 followed by "...(200
  // bytes)".
  if (s.size() > kMax) out += "...(" + std::to_string(s.size()) + " bytes)";
  return out;
}

// Whole-field decimal 32-bit integer with an optional sign; nothing else (no spaces, no hex).
bool ParseInt32(const std::string& s, int32_t& out) {
  const char* b = s.data();
  const char* e = s.data() + s.size();
  if (b < e && *b == '+') ++b;  // from_chars takes "-" but not "+"
  // Rejects an empty field, a lone "+", and a "-" after a skipped "+", so "+-5" fails here
  // although from_chars would accept the remaining "-5".
  if (b == e || (*b == '-' && b != s.data())) return false;
  auto r = std::from_chars(b, e, out);
  // The end check refuses trailing characters ("12x" stops at the x), and the error check refuses
  // values out of range, such as 2147483648.
  return r.ec == std::errc() && r.ptr == e;
}

// Keeps empty fields and always returns at least one: "7#$##$#101" gives "7", "" and "101", and an
// empty string gives one empty field. `sep` must not be empty, or the search would never move
// forward.
std::vector<std::string> Split(const std::string& s, const std::string& sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    if (at == std::string::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

}  // namespace

// ---- raw entry points ----

void OVUtils::CallAction_Void(int actiontype, const std::string& param) {
  if (NativeSdk* sdk = NativeSdk::Get()) sdk->CallActionVoid(actiontype, param);
}

std::string OVUtils::CallAction_Retstr(int actiontype, const std::string& param) {
  NativeSdk* sdk = NativeSdk::Get();
  return sdk ? sdk->CallActionRetString(actiontype, param) : std::string();
}

void OVUtils::CallAction_Void_Callback(int actiontype, int callbackTag, const std::string& param,
                                       OnActionCallbackDelegate callbackDelegate) {
  // Stored before the call, so that an answer arriving during it already finds the new delegate.
  // There is a single slot: a second call replaces the delegate of a first one still waiting, and
  // the tag plays no part in choosing who is called.
  last_callback_delegate = std::move(callbackDelegate);
  if (NativeSdk* sdk = NativeSdk::Get()) sdk->CallActionVoidCallback(actiontype, callbackTag, param);
}

// ---- operations ----

std::string OVUtils::GetPackageName() { return CallAction_Retstr(ACTION_RETSTR_GET_PACKAGENAME); }
bool OVUtils::IsNetworkAvailable() { return IsYes(CallAction_Retstr(ACTION_RETSTR_CHECK_NETWORK_AVAILABLE)); }
void OVUtils::Vibrate(int time) { CallAction_Void(ACTION_VOID_CALLBACK_VIBRATE, std::to_string(time)); }
void OVUtils::SendMail(const std::string& toAddress, const std::string& title, const std::string& content) {
  // The three parts travel as one string, "to|title|content", in this order.
  SendMail(toAddress + "|" + title + "|" + content);
}
void OVUtils::SendMail(const std::string& param) { CallAction_Void(ACTION_VOID_SENDMAIL, param); }
void OVUtils::TryGetGAID() { CallAction_Void(ACTION_VOID_TRY_GET_GAID); }
bool OVUtils::IsGAIDGot() { return IsYes(CallAction_Retstr(ACTION_RETSTR_IS_GAID_GOT)); }
std::string OVUtils::GetGAID() { return CallAction_Retstr(ACTION_RETSTR_GET_GAID); }
std::string OVUtils::GetAppsFlyerId() { return CallAction_Retstr(ACTION_RETSTR_GET_APPFLYER_ID); }
std::string OVUtils::GetUUID() { return CallAction_Retstr(ACTION_RETSTR_GET_UUID); }
std::string OVUtils::GetDeviceInfo() { return CallAction_Retstr(ACTION_RETSTR_GET_DEVICE_INFO); }
std::string OVUtils::GetVersionCode() { return CallAction_Retstr(ACTION_RETSTR_GET_VERSION_CODE); }
std::string OVUtils::GetVersionName() { return CallAction_Retstr(ACTION_RETSTR_GET_VERSION_NAME); }
bool OVUtils::HasNotchInScreen() { return IsYes(CallAction_Retstr(ACTION_RETSTR_HAS_NOTCH_IN_SCREEN)); }
std::string OVUtils::GetTimeZone() { return CallAction_Retstr(ACTION_RETSTR_GET_TIME_ZONE); }
std::string OVUtils::GetLanguage() { return CallAction_Retstr(ACTION_RETSTR_GET_LANGUAGE); }

void OVUtils::GotoMarketDetail(const std::string& appPkg) {
  // An empty name costs an extra round trip to the SDK for the game's own package.
  const std::string pkg = appPkg.empty() ? GetPackageName() : appPkg;
  CallAction_Void(ACTION_VOID_GOTO_MARKET_DETAIL, pkg);
}

void OVUtils::SetClipText(const std::string& textStr) { CallAction_Void(ACTION_VOID_SET_CLIP_TEXT, textStr); }
std::string OVUtils::GetSystemVersion() { return CallAction_Retstr(ACTION_RETSTR_GET_SYSTEM_VERSION); }
void OVUtils::NativeRate() { CallAction_Void(ACTION_Rate); }

void OVUtils::PlayOvaroAds(const std::string& getFreeLockKey) {
  // The key must be recorded before the SDK is asked to play, since the video's callbacks are
  // matched to the last recorded key. The other Play methods that take a lock key keep the same
  // order.
  PlayGetFreeRewardVideo(getFreeLockKey);
  CallAction_Void(ACTION_VOID_PLAY_OVARO_ADS);
}
void OVUtils::PlayMoPubAds(const std::string& getFreeLockKey) {
  PlayGetFreeRewardVideo(getFreeLockKey);
  CallAction_Void(ACTION_VOID_PLAY_MOPUB_REWARD);
}
// Goes through the string entry point despite the VOID in the code's name, because the answer is
// needed. The same holds for the MoPub check and IsLeastOneRewardVideoReady.
bool OVUtils::IsOvaroRewardVideoReady() { return IsYes(CallAction_Retstr(ACTION_VOID_OVARO_HAS_REWARDED)); }
bool OVUtils::IsMoPubRewardVideoReady() { return IsYes(CallAction_Retstr(ACTION_VOID_MOPUB_HAS_REWARDED)); }
void OVUtils::TrackRevenue(int type, const std::string& revenue) {
  // Type 1 with revenue "0.05" is sent as "1;0.05".
  CallAction_Void(ACTION_VOID_TRACK_REVENUE, std::to_string(type) + ";" + revenue);
}
void OVUtils::TrackEvent(const std::string& eventName) { CallAction_Void(ACTION_VOID_TRACK_EVENT, eventName); }
bool OVUtils::IsLeastOneRewardVideoReady(bool isBidding, const std::string& mopubAdunit) {
  // With bidding on and the unit id "abc" the SDK receives "Y;abc". PlayHigherEcpmVideo builds the
  // same string, so the two should change together.
  return IsYes(CallAction_Retstr(ACTION_VOID_LEAST_ONE_HAS_REWARDED, std::string(isBidding ? "Y" : "N") + ";" + mopubAdunit));
}
void OVUtils::PlayHigherEcpmVideo(const std::string& getFreeLockKey, bool isBidding, const std::string& mopubAdunit) {
  PlayGetFreeRewardVideo(getFreeLockKey);
  CallAction_Void(ACTION_VOID_PLAY_HIGHER_REWARDED, std::string(isBidding ? "Y" : "N") + ";" + mopubAdunit);
}
void OVUtils::PlayMoPubInterstitial() { CallAction_Void(ACTION_VOID_PLAY_MOPUB_INTERSTITIAL); }
bool OVUtils::IsMoPubInterstitialReady() { return IsYes(CallAction_Retstr(ACTION_RETSTR_MOPUB_HAS_INTERSTITIAL)); }
void OVUtils::SetMopubAdsUnitId(const std::string& rewardAdsUnitId, const std::string& interstitialAdsUnitId) {
  CallAction_Void(ACTION_VOID_SET_MOPUB_ADS_UNIT_ID, rewardAdsUnitId + ";" + interstitialAdsUnitId);
}
void OVUtils::InitOvaroAds(const std::string& appKey, const std::string& appSecret) {
  CallAction_Void(ACTION_VOID_INIT_OVARO_ADS, appKey + ";" + appSecret);
}
void OVUtils::ForceGdprApplicable() { CallAction_Void(ACTION_VOID_MOPUB_FORCE_GDPR_APPLIES); }
void OVUtils::LoadConsentDialog() { CallAction_Void(ACTION_VOID_MOPUB_LOAD_CONSENT_DIALOG); }
void OVUtils::LoginFaceBook() { CallAction_Void(ACTION_VOID_LOGIN_FACEBOOK); }
bool OVUtils::IsOvaroInterVideoReady() { return IsYes(CallAction_Retstr(ACTION_RETSTR_OVARO_INTER_READY)); }
bool OVUtils::OvaroInterBiddingRace() { return IsYes(CallAction_Retstr(ACTION_RETSTR_OVARO_INTER_BIDDING)); }
void OVUtils::PlayOvaroInterAds(const std::string& getFreeLockKey) {
  PlayGetFreeRewardVideo(getFreeLockKey);
  CallAction_Void(ACTION_VOIDE_PLAY_OVARO_INTER);
}
void OVUtils::InitAdjoe(const std::string& userid, const std::string& key) {
  CallAction_Void(ACTION_VOID_INIT_ADJOE, userid + ";" + key);
}
bool OVUtils::IsAdjoeReady() { return IsYes(CallAction_Retstr(ACTION_RETSTR_ADJOE_ISREADY)); }
void OVUtils::OpenAdjoe() { CallAction_Void(ACTION_VOID_OPEN_ADJOE); }
void OVUtils::OpenStaticNotification() { CallAction_Void(ACTION_VOID_OPEN_STATIC_NOTIFICATION); }

// ---- lock keys ----

void OVUtils::PlayGetFreeRewardVideo(const std::string& getFreeLockKey) {
  s_lastWatchGetFreeLockKey = getFreeLockKey;
  s_getFreeUnlockedMap[getFreeLockKey] = false;
}
bool OVUtils::IsGetFreeUnlocked(const std::string& key) {
  auto it = s_getFreeUnlockedMap->find(key);
  return it != s_getFreeUnlockedMap->end() && it->second;
}
void OVUtils::SetGetFreeUnlocked(const std::string& key, bool value) { s_getFreeUnlockedMap[key] = value; }
void OVUtils::ClearGetFreeUnlocked() { s_getFreeUnlockedMap->clear(); }
std::string OVUtils::GetLastRewardVideoLockKey() { return s_lastWatchGetFreeLockKey; }

// ---- click throttle ----

bool OVUtils::CanClick(float t) { return CanClick("_default_", t); }

bool OVUtils::CanClick(const std::string& key, float t) {
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  auto it = s_canClickLastTimeMap->find(key);
  if (it == s_canClickLastTimeMap->end() || now - it->second > t) {
    s_canClickLastTimeMap[key] = now;
    return true;
  }
  return false;
}

// ---- persistent flags ----

bool OVUtils::GetOrganic() { return engine::PlayerPrefs::GetInt("IsPlayerOrganic", 0) == 1; }
void OVUtils::SetOrganic(bool value) {
  engine::PlayerPrefs::SetInt("IsPlayerOrganic", value ? 1 : 0);
  engine::PlayerPrefs::Save();
}
// The default of 1 makes a player with no saved value count as a first entry, until
// SetIsFirstInto(false) is called.
bool OVUtils::GetIsFirstInto() { return engine::PlayerPrefs::GetInt("IsFirstInto", 1) == 1; }
void OVUtils::SetIsFirstInto(bool value) {
  engine::PlayerPrefs::SetInt("IsFirstInto", value ? 1 : 0);
  engine::PlayerPrefs::Save();
}

// ---- callback entry ----

void OVUtils::Native_Callback(const std::string& param) {
  const std::vector<std::string> fields = Split(param, ACTION_MESSAGE_SEPARATOR.front());
  if (fields.size() != 3) {
    engine::Log::Warn("native callback dropped: " + std::to_string(fields.size()) + " fields in \"" + Shown(param) + "\"");
    return;
  }
  int32_t tag = 0, action = 0;
  if (!ParseInt32(fields[0], tag) || !ParseInt32(fields[2], action)) {
    engine::Log::Error("native callback rejected: tag and action must be decimal integers in \"" + Shown(param) + "\"");
    return;
  }
  const std::string& value = fields[1];
  switch (action) {
    case ACTION_RETSTR_GET_APPFLYER_CONVER_DATA:
      OnAppFlyerConversionData->Invoke(value, tag);
      return;
    case ACTION_VOID_CALLBACK_VIDEO_START:
      engine::Audio::SetGlobalVolume(0.0f);
      OnGetFreeRewardVideoStart->Invoke(value, s_lastWatchGetFreeLockKey, tag);
      return;
    case ACTION_VOID_CALLBACK_VIDEO_REWARD:
      SetGetFreeUnlocked(s_lastWatchGetFreeLockKey, true);
      OnGetFreeRewardVideoCallback->Invoke(value, s_lastWatchGetFreeLockKey, tag);
      return;
    case ACTION_VOID_CALLBACK_VIDEO_CLOSE:
      engine::Audio::SetGlobalVolume(1.0f);
      OnGetFreeRewardVideoClose->Invoke(value, s_lastWatchGetFreeLockKey, tag);
      return;
    case ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_START:
      engine::Audio::SetGlobalVolume(0.0f);
      OnInterstitialVideoStart->Invoke(value, tag);
      return;
    case ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_CLOSE:
      engine::Audio::SetGlobalVolume(1.0f);
      OnInterstitialVideoClose->Invoke(value, tag);
      return;
    case ACTION_VOID_MOPUB_REWARDED_LOAD_FAILED:
      OnMoPubRewardLoadFailedCallBack->Invoke(value, tag);
      return;
    case ACTION_VOID_MOPUB_REWARDED_PLAY_FAILED:
      OnMoPubRewardPlayFailedCallBack->Invoke(value, tag);
      return;
    case ACTION_RETSTR_MOPUB_LOAD_CONSENT_DIALOG_FAILED:
      OnMoPubLoadConsentDialogFailed->Invoke(value, tag);
      return;
    case ACTION_RETSTR_MOPUB_CONSENT_STATE_CHANGE:
      OnMoPubConsentStateChange->Invoke(value, tag);
      return;
    case ACTION_RETSTR_CALLBACK_FACEBOOK_LOGIN:
      OnFaceBookLoginCallBack->Invoke(value, tag);
      return;
    case ACTION_VOID_ADJOE_REWARD:
      OnAdJoeRewardCallBack->Invoke(value, tag);
      return;
    default:
      // Copy first: the delegate may replace itself through CallAction_Void_Callback.
      if (OnActionCallbackDelegate d = last_callback_delegate) d(tag, value);
      return;
  }
}

void OVUtils::ResetForTests() {
  OnGetFreeRewardVideoCallback->Clear();
  OnGetFreeRewardVideoClose->Clear();
  OnGetFreeRewardVideoStart->Clear();
  OnInterstitialVideoStart->Clear();
  OnInterstitialVideoClose->Clear();
  OnAppFlyerConversionData->Clear();
  OnMoPubRewardLoadFailedCallBack->Clear();
  OnMoPubRewardPlayFailedCallBack->Clear();
  OnMoPubLoadConsentDialogFailed->Clear();
  OnMoPubConsentStateChange->Clear();
  OnFaceBookLoginCallBack->Clear();
  OnAdJoeRewardCallBack->Clear();
  last_callback_delegate = nullptr;
  s_getFreeUnlockedMap->clear();
  s_lastWatchGetFreeLockKey->clear();
  s_canClickLastTimeMap->clear();
  IsGetAppFlyerData = false;
}

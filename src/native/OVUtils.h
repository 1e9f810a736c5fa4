// OVUtils: the bridge to the in-house native SDK.
//
// Every call into the SDK is one of three entry points (platform/NativeSdk.h) with an integer action code
// and one string parameter; yes/no answers are "Y" for yes. The SDK answers later with callback messages
// "tag#$#value#$#action" posted to the object "_OVLibraryUnity_" (OVApplication), which hands them to
// Native_Callback; that parses them and raises one of the events below. Static; main thread only.
//
// Sections: action codes · raw entry points · operations · rewarded-video lock keys · click throttle ·
// persistent flags · callback entry · events.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "native/NativeEvent.h"
#include "platform/GameContext.h"

// The native bridge of the running game: its events, the last delegate, the lock keys and the click
// times (a slot of the game context).
struct OVUtilsState {
  NativeEvent<const std::string&, const std::string&, int> OnGetFreeRewardVideoCallback;
  NativeEvent<const std::string&, const std::string&, int> OnGetFreeRewardVideoClose;
  NativeEvent<const std::string&, const std::string&, int> OnGetFreeRewardVideoStart;
  NativeEvent<const std::string&, int> OnInterstitialVideoStart;
  NativeEvent<const std::string&, int> OnInterstitialVideoClose;
  NativeEvent<const std::string&, int> OnAppFlyerConversionData;
  NativeEvent<const std::string&, int> OnMoPubRewardLoadFailedCallBack;
  NativeEvent<const std::string&, int> OnMoPubRewardPlayFailedCallBack;
  NativeEvent<const std::string&, int> OnMoPubLoadConsentDialogFailed;
  NativeEvent<const std::string&, int> OnMoPubConsentStateChange;
  NativeEvent<const std::string&, int> OnFaceBookLoginCallBack;
  NativeEvent<const std::string&, int> OnAdJoeRewardCallBack;
  std::function<void(int callbackTag, const std::string& callbackValue)> last_callback_delegate;
  std::map<std::string, bool> s_getFreeUnlockedMap;
  std::string s_lastWatchGetFreeLockKey;
  std::map<std::string, float> s_canClickLastTimeMap;
  bool IsGetAppFlyerData = false;
};

class OVUtils {
 public:
  // ---- action codes: calls from the game ----
  static constexpr int ACTION_RETSTR_GET_PACKAGENAME = 1;
  static constexpr int ACTION_RETSTR_CHECK_NETWORK_AVAILABLE = 2;
  static constexpr int ACTION_VOID_CALLBACK_VIBRATE = 3;
  static constexpr int ACTION_VOID_SENDMAIL = 4;
  static constexpr int ACTION_VOID_TRY_GET_GAID = 5;
  static constexpr int ACTION_RETSTR_IS_GAID_GOT = 6;
  static constexpr int ACTION_RETSTR_GET_GAID = 8;
  static constexpr int ACTION_RETSTR_GET_APPFLYER_ID = 9;
  static constexpr int ACTION_RETSTR_GET_UUID = 10;
  static constexpr int ACTION_RETSTR_GET_DEVICE_INFO = 11;
  static constexpr int ACTION_RETSTR_GET_VERSION_CODE = 12;
  static constexpr int ACTION_RETSTR_GET_VERSION_NAME = 13;
  static constexpr int ACTION_RETSTR_HAS_NOTCH_IN_SCREEN = 15;
  static constexpr int ACTION_RETSTR_GET_TIME_ZONE = 16;
  static constexpr int ACTION_RETSTR_GET_LANGUAGE = 17;
  static constexpr int ACTION_VOID_GOTO_MARKET_DETAIL = 18;
  static constexpr int ACTION_VOID_SET_CLIP_TEXT = 19;
  static constexpr int ACTION_VOID_APPLE_REVIEW = 20;
  static constexpr int ACTION_RETSTR_GET_SYSTEM_VERSION = 21;
  static constexpr int ACTION_Rate = 22;
  static constexpr int ACTION_VOID_PLAY_OVARO_ADS = 103;
  static constexpr int ACTION_VOID_PLAY_MOPUB_REWARD = 104;
  static constexpr int ACTION_VOID_OVARO_HAS_REWARDED = 105;
  static constexpr int ACTION_VOID_MOPUB_HAS_REWARDED = 106;
  static constexpr int ACTION_VOID_TRACK_REVENUE = 107;
  static constexpr int ACTION_VOID_TRACK_EVENT = 108;
  static constexpr int ACTION_VOID_LEAST_ONE_HAS_REWARDED = 109;
  static constexpr int ACTION_VOID_PLAY_HIGHER_REWARDED = 110;
  static constexpr int ACTION_VOID_PLAY_MOPUB_INTERSTITIAL = 111;
  static constexpr int ACTION_RETSTR_MOPUB_HAS_INTERSTITIAL = 112;
  static constexpr int ACTION_VOID_SET_MOPUB_ADS_UNIT_ID = 115;
  static constexpr int ACTION_VOID_INIT_OVARO_ADS = 118;
  static constexpr int ACTION_VOID_MOPUB_FORCE_GDPR_APPLIES = 119;
  static constexpr int ACTION_VOID_MOPUB_LOAD_CONSENT_DIALOG = 120;
  static constexpr int ACTION_VOID_LEAST_ONE_HAS_INTERSTITIAL = 123;
  static constexpr int ACTION_VOID_PLAY_HIGHER_INTERSTITIAL = 124;
  static constexpr int ACTION_VOID_LOGIN_FACEBOOK = 125;
  static constexpr int ACTION_RETSTR_OVARO_INTER_READY = 141;
  static constexpr int ACTION_RETSTR_OVARO_INTER_BIDDING = 142;
  static constexpr int ACTION_VOIDE_PLAY_OVARO_INTER = 143;
  static constexpr int ACTION_VOID_INIT_ADJOE = 144;
  static constexpr int ACTION_RETSTR_ADJOE_ISREADY = 145;
  static constexpr int ACTION_VOID_OPEN_ADJOE = 146;
  static constexpr int ACTION_VOID_OPEN_STATIC_NOTIFICATION = 147;
  // ---- action codes: callbacks from the SDK ----
  static constexpr int ACTION_RETSTR_GET_APPFLYER_CONVER_DATA = 14;
  static constexpr int ACTION_VOID_CALLBACK_VIDEO_START = 100;
  static constexpr int ACTION_VOID_CALLBACK_VIDEO_REWARD = 101;
  static constexpr int ACTION_VOID_CALLBACK_VIDEO_CLOSE = 102;
  static constexpr int ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_START = 113;
  static constexpr int ACTION_VOID_CALLBACK_VIDEO_INTERSTITIAL_CLOSE = 114;
  static constexpr int ACTION_VOID_MOPUB_REWARDED_LOAD_FAILED = 116;
  static constexpr int ACTION_VOID_MOPUB_REWARDED_PLAY_FAILED = 117;
  static constexpr int ACTION_RETSTR_MOPUB_LOAD_CONSENT_DIALOG_FAILED = 121;
  static constexpr int ACTION_RETSTR_MOPUB_CONSENT_STATE_CHANGE = 122;
  static constexpr int ACTION_RETSTR_CALLBACK_FACEBOOK_LOGIN = 126;
  static constexpr int ACTION_VOID_ADJOE_REWARD = 148;

  // The Java class the entry points live on (for logs; the stand-in plays it).
  static constexpr const char* kJavaClass = "com.ov.base.OVLibraryAndroidUnity";

  // ---- handler kinds ----
  using RewardVideoCallbackDelegate = std::function<void(const std::string& value, const std::string& getFreeLockKey, int tag)>;
  using InterstitialVideoCallbackDelegate = std::function<void(const std::string& value, int tag)>;
  using AppFlyerConverDataCallbackDelegate = std::function<void(const std::string& value, int tag)>;
  using EventCallbackDelegate = std::function<void(const std::string& value, int tag)>;
  using OnActionCallbackDelegate = std::function<void(int callbackTag, const std::string& callbackValue)>;

  // ---- raw entry points (no SDK installed: nothing happens, answers are "") ----
  static void CallAction_Void(int actiontype, const std::string& param = "");
  static std::string CallAction_Retstr(int actiontype, const std::string& param = "");
  // Stores `callbackDelegate` as last_callback_delegate (replacing the previous one, also by none), then calls.
  static void CallAction_Void_Callback(int actiontype, int callbackTag, const std::string& param = "",
                                       OnActionCallbackDelegate callbackDelegate = nullptr);

  // ---- operations (one per action; "Y" answers as bool) ----
  static std::string GetPackageName();
  static bool IsNetworkAvailable();
  static void Vibrate(int time);
  static void SendMail(const std::string& toAddress, const std::string& title, const std::string& content);
  static void SendMail(const std::string& param);
  static void TryGetGAID();
  static bool IsGAIDGot();
  static std::string GetGAID();
  static std::string GetAppsFlyerId();
  static std::string GetUUID();
  static std::string GetDeviceInfo();
  static std::string GetVersionCode();
  static std::string GetVersionName();
  static bool HasNotchInScreen();
  static std::string GetTimeZone();
  static std::string GetLanguage();
  // Opens the store page of `appPkg`, or of the game's own package when empty.
  static void GotoMarketDetail(const std::string& appPkg = "");
  static void SetClipText(const std::string& textStr);
  static std::string GetSystemVersion();
  static void NativeRate();
  // Ad facade: plays the SDK's own rewarded video under the lock key `getFreeLockKey`.
  static void PlayOvaroAds(const std::string& getFreeLockKey);
  static void PlayMoPubAds(const std::string& getFreeLockKey);
  // Ad facade: whether the SDK has its own rewarded video ready.
  static bool IsOvaroRewardVideoReady();
  static bool IsMoPubRewardVideoReady();
  // Platform::WorthTrigger: revenue of `type` (1 = ad revenue).
  static void TrackRevenue(int type, const std::string& revenue);
  // Platform::SendEvent: one analytics event.
  static void TrackEvent(const std::string& eventName);
  // Ad facade, when both sources have a video and the race is on: true means the SDK's video plays.
  static bool IsLeastOneRewardVideoReady(bool isBidding, const std::string& mopubAdunit);
  static void PlayHigherEcpmVideo(const std::string& getFreeLockKey, bool isBidding, const std::string& mopubAdunit);
  static void PlayMoPubInterstitial();
  static bool IsMoPubInterstitialReady();
  static void SetMopubAdsUnitId(const std::string& rewardAdsUnitId, const std::string& interstitialAdsUnitId);
  static void InitOvaroAds(const std::string& appKey, const std::string& appSecret);
  static void ForceGdprApplicable();
  static void LoadConsentDialog();
  static void LoginFaceBook();
  // Ad facade: whether the SDK has its own interstitial ready.
  static bool IsOvaroInterVideoReady();
  static bool OvaroInterBiddingRace();
  static void PlayOvaroInterAds(const std::string& getFreeLockKey);
  // Offerwall start-up and entry dialog.
  static void InitAdjoe(const std::string& userid, const std::string& key);
  static bool IsAdjoeReady();
  static void OpenAdjoe();
  // Notification set-up: the permanent notification.
  static void OpenStaticNotification();

  // ---- rewarded-video lock keys ----
  // Remembers `getFreeLockKey` as the last key and marks it locked.
  static void PlayGetFreeRewardVideo(const std::string& getFreeLockKey);
  static bool IsGetFreeUnlocked(const std::string& key);
  static void SetGetFreeUnlocked(const std::string& key, bool value);
  static void ClearGetFreeUnlocked();
  static std::string GetLastRewardVideoLockKey();

  // ---- click throttle (real time since start) ----
  static bool CanClick(float t = 0.5f);
  // True when `key` was never accepted or more than `t` seconds passed since its last accepted click.
  static bool CanClick(const std::string& key, float t = 0.5f);

  // ---- persistent flags ("IsPlayerOrganic", "IsFirstInto"; each write saved at once) ----
  static bool GetOrganic();
  static void SetOrganic(bool value);
  static bool GetIsFirstInto();
  static void SetIsFirstInto(bool value);

  // ---- callback entry (OVApplication) ----
  // Parses "tag#$#value#$#action" and raises its event. Any other string is logged and dropped.
  static void Native_Callback(const std::string& param);

  // ---- events (subscribe with ->Add, unsubscribe with ->Remove; the game context's OVUtilsState) ----
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnGetFreeRewardVideoCallback> OnGetFreeRewardVideoCallback{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnGetFreeRewardVideoClose> OnGetFreeRewardVideoClose{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnGetFreeRewardVideoStart> OnGetFreeRewardVideoStart{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnInterstitialVideoStart> OnInterstitialVideoStart{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnInterstitialVideoClose> OnInterstitialVideoClose{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnAppFlyerConversionData> OnAppFlyerConversionData{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnMoPubRewardLoadFailedCallBack> OnMoPubRewardLoadFailedCallBack{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnMoPubRewardPlayFailedCallBack> OnMoPubRewardPlayFailedCallBack{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnMoPubLoadConsentDialogFailed> OnMoPubLoadConsentDialogFailed{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnMoPubConsentStateChange> OnMoPubConsentStateChange{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnFaceBookLoginCallBack> OnFaceBookLoginCallBack{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::OnAdJoeRewardCallBack> OnAdJoeRewardCallBack{};

  // ---- state of the running game ----
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::last_callback_delegate> last_callback_delegate{};
  static inline const std::vector<std::string> ACTION_MESSAGE_SEPARATOR{"#$#"};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::s_getFreeUnlockedMap> s_getFreeUnlockedMap{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::s_lastWatchGetFreeLockKey> s_lastWatchGetFreeLockKey{};
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::s_canClickLastTimeMap> s_canClickLastTimeMap{};
  // kept for the protocol's vocabulary; nothing reads it
  static constexpr GameContextField<OVUtilsState, &OVUtilsState::IsGetAppFlyerData> IsGetAppFlyerData{};

  // Tests: every event, map, key and delegate back to its initial state.
  static void ResetForTests();
};

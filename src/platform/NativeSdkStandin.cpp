#include "platform/NativeSdkStandin.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/time/Clock.h"
#include "platform/AdvertisingId.h"
#include "platform/AttributionSdk.h"
#include "platform/DeviceFacts.h"
#include "platform/NativeMessages.h"
#include "platform/StandinHost.h"
#include "platform/StandinVideo.h"

namespace {
constexpr const char* kService = "native";

// The action codes this SDK knows (its side of the protocol).
enum Action {
  // Codes without a case of their own, such as kVibrate or kRate, end in the default branches,
  // which only log them.
  kPackage = 1, kNetwork = 2, kVibrate = 3, kSendMail = 4, kTryGaid = 5, kGaidGot = 6, kGaid = 8,
  kAttributionId = 9, kUuid = 10, kDeviceInfo = 11, kVersionCode = 12, kVersionName = 13, kNotch = 15,
  kTimeZone = 16, kLanguage = 17, kMarket = 18, kClipText = 19, kSystemVersion = 21, kRate = 22,
  kPlayOwnReward = 103, kPlayMediatedReward = 104, kOwnRewardReady = 105, kMediatedRewardReady = 106,
  kTrackRevenue = 107, kTrackEvent = 108, kLeastOneReward = 109, kPlayHigherReward = 110,
  kPlayMediatedInter = 111, kMediatedInterReady = 112, kSetUnits = 115, kInitOwnAds = 118,
  kOwnInterReady = 141, kOwnInterBidding = 142, kPlayOwnInter = 143, kInitOfferwall = 144,
  kOfferwallReady = 145, kOpenOfferwall = 146, kStaticNotification = 147,
  // callbacks
  kVideoStart = 100, kVideoReward = 101, kVideoClose = 102, kInterStart = 113, kInterClose = 114,
  kOfferwallReward = 148,
};

std::string Yes(bool b) { return b ? "Y" : "N"; }

std::string TimeZoneText() {
  const int32_t off = engine::Clock::LocalOffsetSeconds();
  // The sign is split off first so that hours and minutes both come from a positive number: -12600
  // seconds gives 3 and 30, printed as GMT-03:30.
  const int32_t a = off < 0 ? -off : off;
  char buf[16];
  std::snprintf(buf, sizeof buf, "GMT%c%02d:%02d", off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
  return buf;
}
}  // namespace

NativeSdkStandin::Knobs NativeSdkStandin::KnobsFromSettings() {
  Knobs k;
  auto d = [](const char* knob, double dft) { return engine::Settings::StandinDouble(kService, knob, dft); };
  k.load_delay_seconds = d("load_delay_seconds", k.load_delay_seconds);
  k.fill_rate = d("fill_rate", k.fill_rate);
  k.reward_seconds = d("reward_seconds", k.reward_seconds);
  k.inter_seconds = d("inter_seconds", k.inter_seconds);
  k.auto_close_seconds = d("auto_close_seconds", k.auto_close_seconds);
  // The flag is read as a number: absent keeps the default, 0 means off and any other value means
  // on.
  k.offerwall_ready = d("offerwall_ready", k.offerwall_ready ? 1 : 0) != 0;
  k.offerwall_reward = static_cast<int>(d("offerwall_reward", k.offerwall_reward));
  k.seed = static_cast<uint64_t>(d("seed", static_cast<double>(k.seed)));
  return k;
}

NativeSdkStandin::NativeSdkStandin(Knobs knobs) : knobs_(std::move(knobs)), rng_(knobs_.seed) {}

void NativeSdkStandin::Start() {
  // Both the start-up code and the kInitOwnAds action may call this; the second call does nothing.
  if (started_) return;
  started_ = true;
  LoadOwn(true);
  LoadOwn(false);
}

void NativeSdkStandin::Post(int tag, const std::string& value, int action) {
  // The fields are tag, value and action code. Tag 7 with an empty value and code 100 becomes
  // "7#$##$#100"; an offerwall reward of 50 becomes "7#$#50#$#148".
  NativeMessages::Post(kReceiver, kMethod, std::to_string(tag) + "#$#" + value + "#$#" + std::to_string(action));
}

void NativeSdkStandin::LoadOwn(bool rewarded) {
  // At most one load runs per kind, and a video that is ready is kept until played.
  if (Ready(rewarded) || Loading(rewarded)) return;
  Loading(rewarded) = true;
  std::weak_ptr<NativeSdkStandin> weak = weak_from_this();
  StandinHost::After(knobs_.load_delay_seconds, [weak, rewarded] {
    auto self = weak.lock();
    if (!self) return;
    // Must be cleared before the retry below, or LoadOwn would see a load in progress and return,
    // ending the retries. With fill_rate 0.6, a draw of 0.7 leads to another round.
    self->Loading(rewarded) = false;
    if (self->rng_.Unit() < self->knobs_.fill_rate) {
      self->Ready(rewarded) = true;
    } else {
      self->LoadOwn(rewarded);  // no fill: try again after the same delay
    }
  });
}

void NativeSdkStandin::PlayOwn(bool rewarded, int tag) {
  const int start = rewarded ? kVideoStart : kInterStart;
  const int close = rewarded ? kVideoClose : kInterClose;
  // When another video is on screen, a ready one is not spent: its flag stays set and it can be
  // played later.
  if (!Ready(rewarded) || StandinVideo::IsShowing()) {
    // Nothing to show: the SDK reports the video closed at once (no start, no reward).
    Post(tag, "", close);
    return;
  }
  // Spent before playing, so readiness queries answer "N" until a later load fills.
  Ready(rewarded) = false;
  std::weak_ptr<NativeSdkStandin> weak = weak_from_this();
  StandinVideoSpec video;
  video.rewarded = rewarded;
  video.seconds = rewarded ? knobs_.reward_seconds : knobs_.inter_seconds;
  video.autoCloseSeconds = knobs_.auto_close_seconds;
  video.muteAudio = false;  // the game mutes itself on the start callback
  video.caption = "Ovaro";
  video.onStart = [weak, tag, start] { if (auto s = weak.lock()) s->Post(tag, "", start); };
  video.onReward = [weak, tag] { if (auto s = weak.lock()) s->Post(tag, "", kVideoReward); };
  // The close message goes out however the video ended; the flag passed in is ignored. Loading the
  // next video starts only here, not while this one plays.
  video.onClosed = [weak, tag, close, rewarded](bool) {
    auto s = weak.lock();
    if (!s) return;
    s->Post(tag, "", close);
    s->LoadOwn(rewarded);
  };
  if (!StandinVideo::Show(std::move(video))) {
    // The video was already marked as spent, so a refused start still reports the close and begins
    // a new load, leaving the caller with an answer.
    Post(tag, "", close);
    LoadOwn(rewarded);
  }
}

// Without a callback tag, 0 is used, so a video started this way still posts its messages, with
// tag 0.
void NativeSdkStandin::CallActionVoid(int action, const std::string& param) { Act(action, 0, param); }

void NativeSdkStandin::CallActionVoidCallback(int action, int callbackTag, const std::string& param) {
  Act(action, callbackTag, param);
}

void NativeSdkStandin::Act(int action, int tag, const std::string& param) {
  switch (action) {
    case kPlayOwnReward:
    case kPlayHigherReward:  // no mediated videos of its own here: the higher one is its own
      PlayOwn(true, tag);
      return;
    case kPlayOwnInter:
      PlayOwn(false, tag);
      return;
    case kPlayMediatedReward:
      Post(tag, "", kVideoClose);  // it mediates nothing on the desktop
      return;
    case kTrackEvent:
      events_.push_back(param);
      if (events_.size() > kRecentTracked) events_.pop_front();
      engine::Log::Debug("native SDK: event " + param);
      return;
    case kTrackRevenue:
      revenues_.push_back(param);
      if (revenues_.size() > kRecentTracked) revenues_.pop_front();
      engine::Log::Debug("native SDK: revenue " + param);
      return;
    case kInitOwnAds:
      Start();
      return;
    case kInitOfferwall: {
      // A phone's wall answers only once it was started for a user (id and key, ";" between).
      const std::string user = param.substr(0, param.find(';'));
      if (offerwallUser_.empty() && !user.empty()) engine::Log::Info("native SDK: offerwall started");
      offerwallUser_ = user;
      return;
    }
    case kOpenOfferwall:
      if (!offerwallUser_.empty() && knobs_.offerwall_ready && knobs_.offerwall_reward > 0) {
        const int reward = knobs_.offerwall_reward;
        std::weak_ptr<NativeSdkStandin> weak = weak_from_this();
        StandinHost::After(1.0, [weak, tag, reward] {
          if (auto s = weak.lock()) s->Post(tag, std::to_string(reward), kOfferwallReward);
        });
      }
      return;
    default:
      engine::Log::Debug("native SDK: action " + std::to_string(action) + " accepted");
      return;
  }
}

std::string NativeSdkStandin::CallActionRetString(int action, const std::string&) {
  switch (action) {
    case kPackage: return knobs_.package;
    case kNetwork: return "Y";
    case kGaidGot: return "Y";
    case kGaid: return DesktopAdvertisingId::IdForThisDevice();
    case kAttributionId: {
      AttributionSdk* a = AttributionSdk::Get();
      return a ? a->GetAppsFlyerId() : "";
    }
    case kUuid: return DeviceFacts::Get().udid;
    case kDeviceInfo: return DeviceFacts::Get().deviceModel + " / " + DeviceFacts::Get().systemText;
    case kVersionCode: return knobs_.version_code;
    case kVersionName: return knobs_.version_name;
    case kNotch: return "N";
    case kTimeZone: return TimeZoneText();
    case kLanguage: return DeviceFacts::Get().language;
    case kSystemVersion: return DeviceFacts::Get().osVersion;
    case kOwnRewardReady: return Yes(rewardReady_);
    case kLeastOneReward: return Yes(rewardReady_);
    case kOwnInterReady: return Yes(interReady_);
    case kOwnInterBidding: return "N";
    case kMediatedRewardReady: return "N";
    case kMediatedInterReady: return "N";
    case kOfferwallReady: return Yes(knobs_.offerwall_ready && !offerwallUser_.empty());
    default:
      engine::Log::Debug("native SDK: no answer for action " + std::to_string(action));
      return "";
  }
}

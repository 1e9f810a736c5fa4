#include "platform/MediationStandin.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "platform/StandinHost.h"
#include "platform/StandinVideo.h"

namespace {
constexpr const char* kService = "mediation";
}

MediationStandin::Knobs MediationStandin::KnobsFromSettings() {
  Knobs k;
  auto d = [](const char* knob, double dft) { return engine::Settings::StandinDouble(kService, knob, dft); };
  // Each field's built-in value is passed as its own fallback, so the defaults live only in the
  // Knobs struct.
  k.init_delay_seconds = d("init_delay_seconds", k.init_delay_seconds);
  k.load_delay_seconds = d("load_delay_seconds", k.load_delay_seconds);
  k.fill_rate = d("fill_rate", k.fill_rate);
  k.display_fail_rate = d("display_fail_rate", k.display_fail_rate);
  k.reward_seconds = d("reward_seconds", k.reward_seconds);
  k.inter_seconds = d("inter_seconds", k.inter_seconds);
  k.auto_close_seconds = d("auto_close_seconds", k.auto_close_seconds);
  k.reward_revenue = d("reward_revenue", k.reward_revenue);
  k.inter_revenue = d("inter_revenue", k.inter_revenue);
  k.revenue_spread = d("revenue_spread", k.revenue_spread);
  // The seed travels through a double, so whole numbers are exact only up to 2^53.
  k.seed = static_cast<uint64_t>(d("seed", static_cast<double>(k.seed)));
  const nlohmann::json all = engine::Settings::Get("standins");
  if (all.is_object() && all.contains(kService) && all[kService].is_object()) {
    const auto& m = all[kService];
    if (m.contains("networks") && m["networks"].is_array()) {
      std::vector<std::string> names;
      for (const auto& n : m["networks"])
        if (n.is_string() && !n.get<std::string>().empty()) names.push_back(n.get<std::string>());
      // An empty list must not replace the defaults, since Fill indexes into networks and needs at
      // least one name.
      if (!names.empty()) k.networks = names;
      else engine::Log::Warn("settings: standins.mediation.networks has no names; the defaults are used");
    }
  }
  return k;
}

// The parameter has been moved from by the time the generator is seeded, so the seed is read from
// knobs_, which must stay declared before rng_.
MediationStandin::MediationStandin(Knobs knobs) : knobs_(std::move(knobs)), rng_(knobs_.seed) {}

void MediationStandin::InitializeSdk() {
  // Repeated calls, during or after start-up, schedule nothing, so OnSdkInitialized comes once.
  if (initialized_ || initializing_) return;
  initializing_ = true;
  std::weak_ptr<MediationStandin> weak = weak_from_this();
  StandinHost::After(knobs_.init_delay_seconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->initializing_ = false;
    // Set before the handler runs, so a readiness query made inside it already sees an initialised
    // SDK.
    self->initialized_ = true;
    if (self->listener_.OnSdkInitialized) self->listener_.OnSdkInitialized();
  });
}

MediationAdInfo MediationStandin::Fill(const std::string& unit, bool rewarded) {
  MediationAdInfo info;
  info.AdUnitIdentifier = unit;
  info.NetworkName = knobs_.networks[static_cast<size_t>(rng_.Range(0, static_cast<int32_t>(knobs_.networks.size())))];
  const double base = rewarded ? knobs_.reward_revenue : knobs_.inter_revenue;
  const double spread = std::clamp(knobs_.revenue_spread, 0.0, 1.0);
  // With base 0.012 and spread 0.25, a draw of 0 gives 0.009 and a draw of 0.5 gives exactly
  // 0.012.
  info.Revenue = std::max(0.0, base * (1.0 + spread * (2.0 * rng_.Unit() - 1.0)));
  return info;
}

void MediationStandin::Load(const std::string& unit, bool rewarded) {
  Unit& u = units_[unit];
  if (u.loading || u.loaded || u.showing) return;  // one ad per unit at a time
  u.loading = true;
  std::weak_ptr<MediationStandin> weak = weak_from_this();
  StandinHost::After(knobs_.load_delay_seconds, [weak, unit, rewarded] {
    auto self = weak.lock();
    if (!self) return;
    Unit& u = self->units_[unit];
    u.loading = false;
    // An empty unit id fails without using a random draw. With fill_rate 0.9, a draw of 0.95 is a
    // no-fill.
    const bool filled = !unit.empty() && self->rng_.Unit() < self->knobs_.fill_rate;
    const MediationListener& l = self->listener_;
    if (filled) {
      u.loaded = self->Fill(unit, rewarded);
      // Copied because the handler may show the ad at once, which resets u.loaded while the
      // event's info is still in use.
      const MediationAdInfo info = *u.loaded;
      if (rewarded && l.OnRewardedAdLoaded) l.OnRewardedAdLoaded(unit, info);
      if (!rewarded && l.OnInterstitialLoaded) l.OnInterstitialLoaded(unit, info);
    } else {
      const MediationErrorInfo err{204, unit.empty() ? "No ad unit id" : "No Fill"};
      if (rewarded && l.OnRewardedAdLoadFailed) l.OnRewardedAdLoadFailed(unit, err);
      if (!rewarded && l.OnInterstitialLoadFailed) l.OnInterstitialLoadFailed(unit, err);
    }
  });
}

void MediationStandin::LoadRewardedAd(const std::string& unit) { Load(unit, true); }
void MediationStandin::LoadInterstitial(const std::string& unit) { Load(unit, false); }

bool MediationStandin::IsRewardedAdReady(const std::string& unit) {
  auto it = units_.find(unit);
  // Loading does not wait for initialisation, but an ad that filled early counts as ready only
  // once the SDK is initialised. Using find keeps a mere query from creating a unit record.
  return initialized_ && it != units_.end() && it->second.loaded.has_value();
}
bool MediationStandin::IsInterstitialReady(const std::string& unit) { return IsRewardedAdReady(unit); }

void MediationStandin::Show(const std::string& unit, const std::string& placement, bool rewarded) {
  Unit& u = units_[unit];
  // Without a loaded ad, the failure event still names the unit, with an empty network and zero
  // revenue.
  MediationAdInfo info = u.loaded.value_or(MediationAdInfo{unit, "", 0, ""});
  info.Placement = placement;
  const bool ready = u.loaded.has_value() && !StandinVideo::IsShowing();
  u.loaded.reset();  // used up, shown or not
  std::weak_ptr<MediationStandin> weak = weak_from_this();
  auto displayFailed = [weak, unit, rewarded, info](MediationErrorInfo err) {
    auto self = weak.lock();
    if (!self) return;
    const MediationListener& l = self->listener_;
    if (rewarded && l.OnRewardedAdDisplayFailed) l.OnRewardedAdDisplayFailed(unit, err, info);
    if (!rewarded && l.OnInterstitialAdDisplayFailed) l.OnInterstitialAdDisplayFailed(unit, err, info);
  };
  // An ad that isn't ready fails before the draw, so it leaves the random sequence unchanged.
  if (!ready || rng_.Unit() < knobs_.display_fail_rate) {
    const MediationErrorInfo err{-23, ready ? "Display failed" : "Ad not ready"};
    // Delayed so that the failure reaches the listener after Show has returned, not from inside
    // the caller's own call.
    StandinHost::After(0.1, [displayFailed, err] { displayFailed(err); });
    return;
  }
  StandinVideoSpec video;
  video.rewarded = rewarded;
  video.seconds = rewarded ? knobs_.reward_seconds : knobs_.inter_seconds;
  video.autoCloseSeconds = knobs_.auto_close_seconds;
  video.muteAudio = true;
  video.caption = info.NetworkName + " \u00b7 " + placement;
  video.onStart = [weak, unit, rewarded, info] {
    auto self = weak.lock();
    // The listener has no displayed event for interstitials, so their start goes unreported.
    if (self && rewarded && self->listener_.OnRewardedAdDisplayed) self->listener_.OnRewardedAdDisplayed(unit, info);
  };
  video.onReward = [weak, unit, info] {
    auto self = weak.lock();
    if (self && self->listener_.OnRewardedAdReceivedReward) self->listener_.OnRewardedAdReceivedReward(unit, "coins", info);
  };
  video.onClosed = [weak, unit, rewarded, info](bool) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared before the hidden event, because Load refuses a unit that is showing and the handler
    // may want to load the next ad right away.
    self->units_[unit].showing = false;
    const MediationListener& l = self->listener_;
    if (rewarded && l.OnRewardedAdHidden) l.OnRewardedAdHidden(unit, info);
    if (!rewarded && l.OnInterstitialHidden) l.OnInterstitialHidden(unit, info);
  };
  // Set before the video starts, so a Load made from one of its callbacks is turned away.
  u.showing = true;
  if (!StandinVideo::Show(std::move(video))) {
    units_[unit].showing = false;
    StandinHost::After(0.1, [displayFailed] { displayFailed({-23, "Display failed"}); });
  }
}

void MediationStandin::ShowRewardedAd(const std::string& unit, const std::string& placement) { Show(unit, placement, true); }
void MediationStandin::ShowInterstitial(const std::string& unit, const std::string& placement) { Show(unit, placement, false); }

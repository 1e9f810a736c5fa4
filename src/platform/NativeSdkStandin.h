// NativeSdkStandin: the desktop in-house native SDK — the Java class behind the bridge's three entry
// points, answering with the same strings and callback messages a phone would.
//
// Implemented actions: device queries (package, network, advertising id, attribution id, UUID, device,
// versions, notch, time zone, language, system version); its own rewarded video and interstitial
// (loaded after `load_delay_seconds`, filled at `fill_rate`; played as a StandinVideo while the
// callbacks "tag#$#value#$#100/101/102" and ".../113/114" go to "_OVLibraryUnity_"); readiness of
// both and of the race (109: "Y" when its own video is ready); track event and revenue (kept, logged);
// the offerwall: started by 144 (user id ";" key; logged once), ready (`offerwall_ready`) only once
// started, and its reward callback (148, `offerwall_reward` when the started wall is opened and the
// knob is > 0). Other actions are accepted and logged. Knobs: settings
// "standins" -> "native". A video's own audio handling is the bridge's (it mutes on 100/113).
// Main thread only.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/random/Random.h"
#include "platform/NativeSdk.h"

class NativeSdkStandin : public NativeSdk, public std::enable_shared_from_this<NativeSdkStandin> {
 public:
  struct Knobs {
    double load_delay_seconds = 3.0;
    double fill_rate = 0.6;
    double reward_seconds = 15;
    double inter_seconds = 5;
    double auto_close_seconds = 1.5;
    bool offerwall_ready = false;
    int offerwall_reward = 0;
    std::string package = "tessaly.spin.toss.rewards";
    std::string version_code = "1";
    std::string version_name = "1.0.0";
    uint64_t seed = 2;
  };
  static Knobs KnobsFromSettings();
  // The object and method its callback messages go to.
  static constexpr const char* kReceiver = "_OVLibraryUnity_";
  static constexpr const char* kMethod = "Native_Callback";

  explicit NativeSdkStandin(Knobs knobs = KnobsFromSettings());
  // Start-up, after Install: begins loading its own videos.
  void Start();

  void CallActionVoid(int action, const std::string& param) override;
  void CallActionVoidCallback(int action, int callbackTag, const std::string& param) override;
  std::string CallActionRetString(int action, const std::string& param) override;

  // The last kRecentTracked things the game tracked through it, newest last (names of events;
  // "type;revenue" of revenues): a long session tracks thousands, and their log lines hold them all.
  static constexpr size_t kRecentTracked = 256;
  const std::deque<std::string>& TrackedEvents() const { return events_; }
  const std::deque<std::string>& TrackedRevenues() const { return revenues_; }
  // The user id of the last offerwall start; "" while the game never started it.
  const std::string& OfferwallUser() const { return offerwallUser_; }

 private:
  void Act(int action, int tag, const std::string& param);
  void Post(int tag, const std::string& value, int action);
  void LoadOwn(bool rewarded);
  void PlayOwn(bool rewarded, int tag);
  bool& Ready(bool rewarded) { return rewarded ? rewardReady_ : interReady_; }
  bool& Loading(bool rewarded) { return rewarded ? rewardLoading_ : interLoading_; }

  Knobs knobs_;
  engine::EngineGenerator rng_;
  bool rewardReady_ = false, interReady_ = false;
  bool rewardLoading_ = false, interLoading_ = false;
  bool started_ = false;
  std::deque<std::string> events_, revenues_;
  std::string offerwallUser_;
};

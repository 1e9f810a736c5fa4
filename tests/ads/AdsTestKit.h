// AdsWorld: a harness world with scripted native and mediation SDKs, a scripted backend transport (so
// ad-worth reports can be read back), captured log lines (toasts without a shell are logged) and the
// ad manager, bridge and controller in their initial state. The mediation controller is initialised
// with the units "reward_unit" and "inter_unit"; the InterAd slot is "A" unless a test says otherwise.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ProcessState.h"
#include "ads/ADManager.h"
#include "ads/MaxAdsController.h"
#include "backend/AdminService.h"
#include "backend/ScriptedTransport.h"
#include "backend/TNetwork.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "harness/Harness.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/Platform.h"
#include "platform/NativeMessages.h"
#include "platform/ScriptedMediationSdk.h"
#include "platform/ScriptedNativeSdk.h"
#include "state/GCache.h"
#include "state/GameConst.h"
#include "state/LocalDataTool.h"

namespace adstest {

inline constexpr const char* kRewardUnit = "reward_unit";
inline constexpr const char* kInterUnit = "inter_unit";

class AdsWorld : public ::testing::Test {
 protected:
  AdsWorld() {
    engine::Log::EnableStderr(false);
    engine::Log::SetSink([this](engine::LogLevel, const std::string& s) { logLines.push_back(s); });
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    transport = std::make_shared<backendtest::ScriptedTransport>();
    TNetwork::InstallTransport(transport);
    h = std::make_unique<engine::test::Harness>();
    engine::Settings::Set({{"adminUrl", "https://admin.example.test/"},
                           {"adminKey", "K3yK3yK3yK3yK3y1"},
                           {"adminSecret", "S3cr3tS3cr3tS3cr3tS3cr3tS3cr3t12"},
                           {"MaxSdkKey", "max-sdk-key"}});
    AdminService::Setup();
    Platform::AddRevenueSink([this](const std::string& usd) { revenues.push_back(usd); });
    SetInterAd("A");
    native = std::make_shared<ScriptedNativeSdk>();
    NativeSdk::Install(native);
    mediation = std::make_shared<ScriptedMediationSdk>();
    MediationSdk::Install(mediation);
    OVApplication::Ensure();
    ADManager::SubscribeNativeEvents();
    controller = MaxAdsController::Instance();
    controller->InitMaxAds(kRewardUnit, kInterUnit);
    mediation->listener.OnSdkInitialized();
  }
  ~AdsWorld() override {
    app::ResetProcessState();  // before the world goes: no sink or close action outlives this fixture
    h.reset();
    NativeSdk::Install(nullptr);
    MediationSdk::Install(nullptr);
    TNetwork::InstallTransport(nullptr);
    engine::Settings::Clear();
    AdminService::Setup();
    engine::Audio::Shutdown();
    engine::Log::SetSink(nullptr);
    engine::Log::EnableStderr(true);
  }

  static void SetInterAd(const std::string& letter) { LocalDataTool::SetString("AB_InterAd", letter); }

  // ---- the two sources ----
  void NativeRewardReady(bool on) { native->answers[OVUtils::ACTION_VOID_OVARO_HAS_REWARDED] = on ? "Y" : "N"; }
  void NativeInterReady(bool on) { native->answers[OVUtils::ACTION_RETSTR_OVARO_INTER_READY] = on ? "Y" : "N"; }
  void MaxRewardReady(bool on) { on ? (void)mediation->ready.insert(kRewardUnit) : (void)mediation->ready.erase(kRewardUnit); }
  void MaxInterReady(bool on) { on ? (void)mediation->ready.insert(kInterUnit) : (void)mediation->ready.erase(kInterUnit); }
  void MaxRewardLoaded(const std::string& network, double revenue) {
    mediation->listener.OnRewardedAdLoaded(kRewardUnit, MediationAdInfo{kRewardUnit, network, revenue, ""});
    MaxRewardReady(true);
  }
  void MaxInterLoaded(const std::string& network, double revenue) {
    mediation->listener.OnInterstitialLoaded(kInterUnit, MediationAdInfo{kInterUnit, network, revenue, ""});
    MaxInterReady(true);
  }
  size_t NativePlays() const { return native->CallsOf(OVUtils::ACTION_VOID_PLAY_OVARO_ADS).size(); }

  // The native SDK's callback messages, delivered through "_OVLibraryUnity_" on the next frame.
  void NativeSays(int action, const std::string& value = "", int tag = 0) {
    ScriptedNativeSdk::Reply(tag, value, action);
    h->Step();
  }
  void NativeWatched() {
    NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_START);
    NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_REWARD);
    NativeSays(OVUtils::ACTION_VOID_CALLBACK_VIDEO_CLOSE);
  }
  // The mediation SDK's rewarded video: its reward (when watched) and its close.
  void MaxRewardedClosed(bool watched, const MediationAdInfo& info = {kRewardUnit, "Pangle", 0.01, ""}) {
    if (watched) mediation->listener.OnRewardedAdReceivedReward(kRewardUnit, "coins", info);
    mediation->listener.OnRewardedAdHidden(kRewardUnit, info);
  }

  // ---- what the player and the studio see ----
  int ToastsOfNotReady() const {
    int n = 0;
    for (auto& l : logLines)
      if (l.find("toast") != std::string::npos && l.find(ADManager::kNotReadyText) != std::string::npos) ++n;
    return n;
  }
  int ToastsOfClosedEarly() const {
    int n = 0;
    for (auto& l : logLines)
      if (l.find("toast") != std::string::npos && l.find(ADManager::kClosedEarlyText) != std::string::npos) ++n;
    return n;
  }
  // The ad-worth reports sent to the backend, each as its form fields.
  std::vector<std::map<std::string, std::string>> WorthReports() {
    h->Step(2);
    std::vector<std::map<std::string, std::string>> out;
    for (auto& s : transport->sent) {
      if (s.transfer.url.find("api/ad_worth") == std::string::npos) continue;
      std::map<std::string, std::string> fields;
      size_t start = 0;
      const std::string& b = s.transfer.body;
      while (start <= b.size()) {
        size_t amp = b.find('&', start);
        if (amp == std::string::npos) amp = b.size();
        const std::string pair = b.substr(start, amp - start);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos)
          fields[TNetwork::UrlDecode(pair.substr(0, eq))] = TNetwork::UrlDecode(pair.substr(eq + 1));
        start = amp + 1;
      }
      out.push_back(fields);
    }
    return out;
  }

  std::unique_ptr<engine::test::Harness> h;
  std::shared_ptr<backendtest::ScriptedTransport> transport;
  std::shared_ptr<ScriptedNativeSdk> native;
  std::shared_ptr<ScriptedMediationSdk> mediation;
  MaxAdsController* controller = nullptr;
  std::vector<std::string> logLines;
  std::vector<std::string> revenues;
};

}  // namespace adstest

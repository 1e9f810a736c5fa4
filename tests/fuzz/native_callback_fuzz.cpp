// libFuzzer target: any byte string handed to the native bridge's callback entry must be parsed or
// dropped without a crash, a sanitizer report or more than one handler run per message.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "native/OVUtils.h"
#include "platform/ScriptedNativeSdk.h"

namespace {
int g_handled = 0;

void Setup() {
  engine::Log::EnableStderr(false);
  engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
  NativeSdk::Install(std::make_shared<ScriptedNativeSdk>());
  auto reward = [](const std::string& v, const std::string& k, int) { g_handled += 1 + static_cast<int>((v.size() + k.size()) & 0); };
  auto plain = [](const std::string& v, int) { g_handled += 1 + static_cast<int>(v.size() & 0); };
  OVUtils::OnGetFreeRewardVideoStart->Add(reward);
  OVUtils::OnGetFreeRewardVideoCallback->Add(reward);
  OVUtils::OnGetFreeRewardVideoClose->Add(reward);
  OVUtils::OnInterstitialVideoStart->Add(plain);
  OVUtils::OnInterstitialVideoClose->Add(plain);
  OVUtils::OnAppFlyerConversionData->Add(plain);
  OVUtils::OnMoPubRewardLoadFailedCallBack->Add(plain);
  OVUtils::OnMoPubRewardPlayFailedCallBack->Add(plain);
  OVUtils::OnMoPubLoadConsentDialogFailed->Add(plain);
  OVUtils::OnMoPubConsentStateChange->Add(plain);
  OVUtils::OnFaceBookLoginCallBack->Add(plain);
  OVUtils::OnAdJoeRewardCallBack->Add(plain);
  OVUtils::PlayOvaroAds("Sign");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  // Every other input also runs with a delegate for unclaimed actions.
  if (size % 2) OVUtils::last_callback_delegate = [](int, const std::string&) { ++g_handled; };
  else OVUtils::last_callback_delegate = nullptr;
  g_handled = 0;
  OVUtils::Native_Callback(std::string(reinterpret_cast<const char*>(data), size));
  if (g_handled > 1) __builtin_trap();  // one message, at most one handler
  const float v = engine::Audio::GetGlobalVolume();
  if (v != 0.0f && v != 1.0f) __builtin_trap();
  return 0;
}

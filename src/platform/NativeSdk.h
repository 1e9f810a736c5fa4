// NativeSdk: the in-house native SDK as the game's bridge (native/OVUtils) reaches it — the three static
// entry points of its Java class. On a phone these are JNI calls; here the desktop stand-in
// (NativeSdkStandin) or a test's scripted fake is installed. The SDK answers later by posting callback
// messages to a named object through NativeMessages. Main thread only.
#pragma once
#include <memory>
#include <string>

class NativeSdk {
 public:
  virtual ~NativeSdk() = default;
  // "android_callaction_void": an action with one string parameter, no answer.
  virtual void CallActionVoid(int action, const std::string& param) = 0;
  // "android_callaction_void_callback": as above; the SDK passes `callbackTag` back in its callback message.
  virtual void CallActionVoidCallback(int action, int callbackTag, const std::string& param) = 0;
  // "android_callaction_retstring": an action answered at once with a string ("" when unknown).
  virtual std::string CallActionRetString(int action, const std::string& param) = 0;

  // Start-up (or a test): the SDK the bridge talks to; null removes it (calls then do nothing, answer "").
  static void Install(std::shared_ptr<NativeSdk> sdk);
  // The bridge: the installed SDK, or null.
  static NativeSdk* Get();
};

// OVApplication: the engine object the native SDK posts its callback messages to.
//
// Created once per process (AdsStartup::Init); it renames its object to "_OVLibraryUnity_", keeps it
// across scene loads and each frame drains that object's native mail (platform/NativeMessages), so
// "Native_Callback" reaches OVUtils::Native_Callback on the main thread. A second instance is an error
// (logged, the newcomer stays inert). Main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "platform/GameContext.h"

// The SDK's application events' handlers of the running game (a slot of the game context).
struct OVApplicationHandlers {
  std::function<void()> onApplicationDidEnterBackground;
  std::function<void()> onApplicationWillEnterForeground;
};

class OVApplication : public engine::Component {
 public:
  static constexpr const char* kObjectName = "_OVLibraryUnity_";
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<OVApplication> AppInstance;
  // Posted by the SDK as "ApplicationDidEnterBackground" / "ApplicationWillEnterForeground"; nothing sets
  // them (the game context's OVApplicationHandlers).
  static constexpr GameContextField<OVApplicationHandlers, &OVApplicationHandlers::onApplicationDidEnterBackground>
      onApplicationDidEnterBackground{};
  static constexpr GameContextField<OVApplicationHandlers, &OVApplicationHandlers::onApplicationWillEnterForeground>
      onApplicationWillEnterForeground{};

  // Start-up: the one instance, made on a persistent object when there is none.
  static OVApplication* Ensure();

  // The SDK's callback message: forwarded to OVUtils::Native_Callback.
  void Native_Callback(const std::string& param);
  void ApplicationDidEnterBackground();
  void ApplicationWillEnterForeground();

  // Overridable hooks: on creation, on the first frame, after every frame's updates.
  virtual void SuperOnAwake();
  virtual void SuperOnStart() {}
  virtual void SuperLateUpdate() {}

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Deliver(const std::string& method, const std::string& param);
  bool active_ = false;  // this is AppInstance (a refused duplicate stays inert)
};

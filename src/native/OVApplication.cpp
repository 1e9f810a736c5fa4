/*
 * Turns the messages queued for one named object into method calls. Ensure creates that object,
 * Awake claims AppInstance, and from then on Update pulls the queue each frame and hands each
 * message to Deliver, which picks the method by name. OnDestroy gives the claim up.
 */
#include "native/OVApplication.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "native/OVUtils.h"
#include "platform/NativeMessages.h"

OVApplication* OVApplication::Ensure() {
  if (OVApplication* app = AppInstance.Get()) return app;
  auto* go = engine::GameObject::Create(kObjectName);
  engine::World::Get().DontDestroyOnLoad(go);
  go->AddComponent<OVApplication>();
  // SuperOnAwake is what fills AppInstance, so this is null unless Awake has already run inside
  // AddComponent.
  return AppInstance.Get();
}

void OVApplication::Awake() {
  gameObject()->SetName(kObjectName);
  SuperOnAwake();
}

void OVApplication::SuperOnAwake() {
  if (AppInstance && AppInstance.Get() != this) {
    engine::Log::Error("LBLibrary: There can be only one instance for OVApplication.");
    return;
  }
  // The frame rate is the app's (capped at 60 in a window); nothing to set here.
  AppInstance = this;
  // Update drains nothing until this is set, so an override of SuperOnAwake has to call this one.
  active_ = true;
  engine::World::Get().DontDestroyOnLoad(gameObject());
}

void OVApplication::Start() { SuperOnStart(); }

void OVApplication::Update() {
  if (!active_) return;
  NativeMessages::Drain(kObjectName, [this](const std::string& method, const std::string& param) {
    Deliver(method, param);
  });
}

void OVApplication::LateUpdate() { SuperLateUpdate(); }

void OVApplication::Deliver(const std::string& method, const std::string& param) {
  if (method == "Native_Callback") Native_Callback(param);
  else if (method == "ApplicationDidEnterBackground") ApplicationDidEnterBackground();
  else if (method == "ApplicationWillEnterForeground") ApplicationWillEnterForeground();
  else engine::Log::Warn("native message to an unknown method dropped: " + method.substr(0, 60));
}

void OVApplication::Native_Callback(const std::string& param) { OVUtils::Native_Callback(param); }

void OVApplication::ApplicationDidEnterBackground() {
  if (onApplicationDidEnterBackground) onApplicationDidEnterBackground();
}

void OVApplication::ApplicationWillEnterForeground() {
  if (onApplicationWillEnterForeground) onApplicationWillEnterForeground();
}

void OVApplication::OnDestroy() {
  // A refused duplicate must not clear the live instance's claim when it is destroyed.
  if (AppInstance.Get() == this) AppInstance = nullptr;
}

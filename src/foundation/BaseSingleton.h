// BaseSingleton<T>: a component type with one lazily made instance that lives across scenes.
//
//   class LanguageManager : public BaseSingleton<LanguageManager> { public: void Setup() override; };
//   LanguageManager::Instance()->Setup();   // start-up calls Setup explicitly
//
// Instance() takes a T already placed in the loaded scenes, or adds one to the shared holder object
// "GlobalSingleton" (made on first use and kept across scene loads). Once the instance is destroyed no
// new one is handed out (Instance() is null), so code running during shut-down does not resurrect it.
// A new World (a test's harness) starts afresh. The static fields are weak handles: a destroyed instance
// or holder reads null. A derived OnDestroy must call BaseSingleton<T>::OnDestroy(). Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

template <class T>
class BaseSingleton : public engine::Component {
 public:
  // Any caller: the singleton, found or made; null once it has been destroyed in this World.
  static T* Instance() {
    if (isQuit) {
      if (quitWorld_) return nullptr;
      // The World the instance died in is gone: this is a new run.
      isQuit = false;
      mInstance.Reset();
      go.Reset();
    }
    engine::World& world = engine::World::Get();
    if (!go) {
      engine::GameObject* holder = world.FindByName("GlobalSingleton");
      if (!holder) {
        holder = engine::GameObject::Create("GlobalSingleton");
        world.DontDestroyOnLoad(holder);
      }
      go = holder;
    }
    if (!mInstance) {
      T* found = world.FindObjectOfType<T>();
      mInstance = found ? found : go->template AddComponent<T>();
    }
    return mInstance.Get();
  }

  // Start-up hook of each singleton; its starter calls it explicitly.
  virtual void Setup() {}

  void OnDestroy() override {
    // Only the instance handed out ends the singleton; a stray duplicate going away changes nothing.
    if (mInstance.Get() == static_cast<T*>(this)) {
      isQuit = true;
      quitWorld_ = engine::World::Get().PersistentRoot();
    }
  }

  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<T> mInstance;
  static inline engine::Ref<engine::GameObject> go;
  static inline bool isQuit = false;

 private:
  // The World the instance was destroyed in (its persistent root); null once that World is gone.
  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<engine::Transform> quitWorld_;
};

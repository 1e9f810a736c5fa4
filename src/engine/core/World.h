// World: the running engine — scenes, the frame loop and the services every frame drives.
//
// One World exists while the game (or a test harness) runs; World::Get() reaches it. Step(dt) runs one
// frame through the phases of kFramePhases, in that order (the one place the order is written).
// Subsystems plug in through their own FrameHooks slot so that core stays independent of physics,
// tweens and UI, and so that the order of installation never decides the order of a frame.
// Main thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine {

class Renderer;

// The phases of one frame. Hooked phases run the FrameHooks slot of the same name; the others are the
// World's own passes over components.
enum class FramePhase {
  Input,        // hook: the device input of this frame (engine::Input)
  UiEvents,     // hook: pointer events to the UI under it (engine::EventSystem), reading this frame's input
  EarlyUpdates, // started components' EarlyUpdate: what a tap sets moving moves in this frame's steps
  Physics,      // hook: fixed steps of 1/60 s, as often as the accumulator says (at most 8)
  Contacts,     // hook: contact callbacks of those steps
  Updates,      // Start of new components, then Update
  Routines,     // routines, then delayed calls
  Tweens,       // hook
  LateUpdate,   // components' LateUpdate, then the lateUpdate hook (layout)
  Destroy,      // the destroy queue, then a pending scene switch
  EndOfFrame,   // hook (audio)
  Render,       // hook, outside the frame (nothing may be destroyed or loaded during it)
};

// The order Step runs the phases in.
inline constexpr FramePhase kFramePhases[] = {
    FramePhase::Input,   FramePhase::UiEvents,   FramePhase::EarlyUpdates, FramePhase::Physics, FramePhase::Contacts,
    FramePhase::Updates, FramePhase::Routines,   FramePhase::Tweens,  FramePhase::LateUpdate,
    FramePhase::Destroy, FramePhase::EndOfFrame, FramePhase::Render,
};

// The slots other engine modules fill (input, UI events, physics, tweens, UI layout, audio, rendering).
// When two parties share a slot, the later one chains the earlier.
struct FrameHooks {
  std::function<void()> input;          // FramePhase::Input
  std::function<void()> uiEvents;       // FramePhase::UiEvents
  std::function<void(float)> physics;   // FramePhase::Physics, with the fixed step
  std::function<void()> contacts;       // FramePhase::Contacts
  std::function<void()> tweens;         // FramePhase::Tweens
  std::function<void()> lateUpdate;     // FramePhase::LateUpdate, after components' LateUpdate
  std::function<void()> render;         // FramePhase::Render
  std::function<void()> endOfFrame;     // FramePhase::EndOfFrame
};

class AsyncOperation {
 public:
  float progress = 0;  // 0..0.9 while loading, 1 when done (as the loading bar expects)
  bool isDone = false;
  bool allowSceneActivation = true;
  bool failed = false;
};

class World {
 public:
  World();
  ~World();
  static World& Get();
  static bool Exists();

  // One frame of `unscaledDt` seconds.
  void Step(float unscaledDt);

  // ---- scenes ----
  // Loads content/scenes/NAME.json at the end of this frame (or now, before the first frame). Objects not
  // under the persistent root are destroyed. A content error keeps the current scene and returns false
  // from the next LastLoadOk(); the error line is logged.
  void LoadScene(const std::string& name);
  // Loads now (tests, start-up). Returns false on a content error, with `error` set.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  // The root of the current scene's objects and the persistent root (both Transforms of hidden objects).
  Transform* SceneRoot() const;
  Transform* PersistentRoot() const;
  // Destroys every scene object (not persistent ones) now. Tests use it between cases.
  void ClearScene();

  // ---- lookup ----
  // A root or descendant by slash path from the roots ("Canvas/Top/lblStage"); scene first, then persistent.
  GameObject* FindPath(const std::string& path) const;
  // First object with this name anywhere (active objects only: an inactive one is not found).
  GameObject* FindByName(const std::string& name) const;
  // The answer is kept until the tree or its components change (GameObject::SearchEpoch).
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    static const uint32_t key = component_internal::DenseTypeId(typeid(T));
    FoundEntry& e = FoundSlot(key, includeInactive);
    if (e.epoch == GameObject::SearchEpoch()) return static_cast<T*>(e.found);
    T* found = nullptr;
    for (Transform* root : {SceneRoot(), PersistentRoot()}) {
      for (Transform* c : root->children())
        if (includeInactive || c->gameObject()->activeSelf())
          if ((found = c->gameObject()->template GetComponentInChildren<T>(includeInactive))) break;
      if (found) break;
    }
    e.epoch = GameObject::SearchEpoch();
    e.found = found;
    return found;
  }

  // ---- destruction ----
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* comp);
  void DontDestroyOnLoad(GameObject* obj);

  // ---- subsystems ----
  FrameHooks& Hooks() { return hooks_; }
  void SetRenderer(Renderer* r) { renderer_ = r; }
  // Quit request (back key exit, --frames reached).
  void Quit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  // A content error met while the game runs (a scene or template that does not build): the first one's
  // line is kept, and the program ends the run with it (exit 2), as the start-up check would have.
  void ReportContentFault(const std::string& line) {
    if (contentFault_.empty()) contentFault_ = line;
  }
  const std::string& ContentFault() const { return contentFault_; }
  // Focus change from the window; delivered to every component's OnApplicationFocus.
  void SetFocus(bool focused);

  // ---- engine internals (components, routines) ----
  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  RoutineId StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineId id);
  void StopRoutines(Component* owner);
  void AddInvoke(Component* owner, const std::string& name, std::function<void()> fn, float delay, float rate);
  void CancelInvokes(Component* owner, const std::string* name);
  bool IsInvoking(const Component* owner, const std::string& name) const;

 private:
  struct RoutineEntry;
  struct InvokeEntry;
  struct FoundEntry {
    uint64_t epoch = 0;  // GameObject::SearchEpoch when found; 0: never
    void* found = nullptr;  // the T*, or null
  };
  FoundEntry& FoundSlot(uint32_t typeKey, bool includeInactive) const {
    std::vector<FoundEntry>& v = found_[includeInactive ? 1 : 0];
    if (typeKey >= v.size()) v.resize(typeKey + 1);
    return v[typeKey];
  }
  void RunPhase(FramePhase phase);
  void RunStartsAndUpdates();
  void RunEarlyUpdates();
  void RunRoutines();
  void RunInvokes();
  void RunLateUpdates();
  void FlushDestroyQueue();
  void CompactComponents();
  bool StepRoutine(RoutineEntry& e);  // false when the routine ended
  void SwitchScene();

  FrameHooks hooks_;
  Renderer* renderer_ = nullptr;
  // [kAll]: every live component, nulls compacted after destroys. The others: the same, in the same
  // order, less those found to have no Update (once started), EarlyUpdate or LateUpdate of their own:
  // most components have none, and the passes visit every frame. A component keeps its index in each
  // (Component::listIndex_), so leaving is one store.
  enum { kAll, kUpdating, kEarly, kLate, kLists };
  std::vector<Component*> lists_[kLists];
  void DropFromList(int list, size_t i);
  // Per class (Component::DynamicTypeId): the callbacks it is known to have none of.
  enum : uint8_t {
    kLacksUpdate = 1, kLacksEarly = 2, kLacksLate = 4, kLacksStart = 8,
    kLacksAll = kLacksUpdate | kLacksEarly | kLacksLate | kLacksStart
  };
  std::vector<uint8_t> typeLacks_;
  bool TypeLacks(const Component* c, uint8_t callback) const;
  void NoteTypeLacks(const Component* c, uint8_t callback);
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<InvokeEntry> invokes_;
  struct PendingDestroy { Ref<GameObject> obj; Ref<Component> comp; double at; };
  std::vector<PendingDestroy> destroyQueue_;
  GameObject* sceneRoot_ = nullptr;
  GameObject* persistentRoot_ = nullptr;
  std::string activeScene_;
  std::string pendingScene_;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  float fixedAccumulator_ = 0;
  RoutineId nextRoutineId_ = 1;
  bool quit_ = false;
  std::string contentFault_;
  bool inFrame_ = false;
  bool compact_ = false;
  mutable std::vector<FoundEntry> found_[2];  // FindObjectOfType's answers by type; [1]: inactive included
};

}  // namespace engine

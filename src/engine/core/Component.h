// Component: behaviour attached to a GameObject.
//
// Lifecycle hooks, called by the engine on the main thread:
//   Awake      once, when the component first exists on an active object (after content configured it)
//   OnEnable   each time it becomes enabled and active in the hierarchy (right after Awake the first time)
//   Start      once, before its first Update
//   Update / LateUpdate   every frame while enabled and active
//   OnDisable  when it stops being enabled and active; also before OnDestroy
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed
//   OnCollisionEnter2D / OnTriggerEnter2D   after the physics step, once per new contact pair
//   OnApplicationFocus   when the window gains or loses focus
// A component also owns its routines (Routine.h) and its named delayed calls; both end with it.
#pragma once
#include <climits>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
class ContentContext;

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return go_; }
  Transform* transform() const;
  // Enabled flag of this component (its object may still be inactive).
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Starts a routine owned by this component; it runs its first step now. Returns a handle for StopCoroutine.
  RoutineId StartCoroutine(Routine r);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // Named delayed calls in scaled time. Re-invoking a name adds another call (it does not replace the pending one).
  void Invoke(const std::string& name, std::function<void()> fn, float delay);
  // Calls `fn` after `delay`, then every `rate` seconds until cancelled.
  void InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float rate);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // Convenience lookups on the owning object.
  template <class T> T* GetComponent() const;
  const std::string& tag() const;
  const std::string& name() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  // The base versions only note that the type has none, so the frame loop stops calling them; an
  // override must not call the base.
  virtual void Start() { noStart_ = true; }
  virtual void Update() { noUpdate_ = true; }
  // After input and before the physics steps of the frame, for started components: what a tap sets
  // going (a throw) moves in the same frame's steps instead of the next frame's.
  virtual void EarlyUpdate() { noEarlyUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnApplicationFocus(bool) {}
  // Reads this component's fields from content (scene or template). Called before Awake.
  virtual void Configure(const nlohmann::json&, ContentContext&) {}
  // Name of the registered type (content loader sets it); empty for code-made components of unregistered types.
  const std::string& TypeName() const { return typeName_; }
  // Content loader only: set before the lifecycle starts.
  void SetTypeName(const std::string& n) { typeName_ = n; }
  void SetEnabledRaw(bool on) { enabled_ = on; }

  // What the engine's own passes look for, marked by the engine's component classes when they are
  // made, so the render pass, the UI raycast and the layout find them without a dynamic_cast per
  // component per node.
  enum Role : uint8_t {
    kDrawable = 1, kGraphic = 2, kCanvas = 4, kCanvasGroup = 8, kRectMask = 16, kLayoutGroup = 32, kSizeFitter = 64,
    kFadable = 128  // implements Fadable (components that do mark it; the animator's alpha looks for it)
  };
  bool HasRole(Role r) const { return (roles_ & r) != 0; }
  // A small number naming this component's class (its dynamic type), the same for every component of it.
  uint32_t DynamicTypeId() const;
  // `c` as T when it has role r (T must be the class that marks r or one of its bases), else null.
  template <class T>
  static T* AsRole(Component* c, Role r) {
    return c && c->HasRole(r) ? static_cast<T*>(c) : nullptr;
  }

 protected:
  void AddRole(Role r) { roles_ = static_cast<uint8_t>(roles_ | r); }

 private:
  friend class GameObject;
  friend class World;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyed_ = false;
  bool noStart_ = false;
  bool noUpdate_ = false;
  bool noEarlyUpdate_ = false;
  bool noLateUpdate_ = false;
  uint8_t roles_ = 0;
  mutable uint32_t typeId_ = UINT32_MAX;  // DynamicTypeId, once asked (or attached)
  // Its place in each of the World's component lists (World::lists_), kNotListed when off it.
  static constexpr uint32_t kNotListed = UINT32_MAX;
  uint32_t listIndex_[4] = {kNotListed, kNotListed, kNotListed, kNotListed};
  std::string typeName_;
};

namespace component_internal {
// The dense number of a class (DynamicTypeId's numbering); the first number is 0.
uint32_t DenseTypeId(const std::type_info& t);
inline constexpr int32_t kCastUnknown = INT32_MIN;  // not asked yet
inline constexpr int32_t kCastNone = INT32_MIN + 1;  // the class is not a T
// Per target class T, indexed by DenseTypeId of the component's class: the byte offset from the
// Component to its T, or one of the two marks above. What dynamic_cast answers depends only on the
// object's dynamic type, so each (class, T) pair is asked once. Main thread only.
template <class T>
struct CastTable {
  static inline std::vector<int32_t> offsets;
};
}  // namespace component_internal

// dynamic_cast<T*>(c) for a fully made component, with the same answer (a base class or an interface
// finds the component of a derived class), remembered per class pair. c may be null.
template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else {
    using namespace component_internal;
    std::vector<int32_t>& table = CastTable<T>::offsets;
    const uint32_t id = c->DynamicTypeId();
    if (id < table.size()) {
      const int32_t off = table[id];
      if (off == kCastNone) return nullptr;
      if (off != kCastUnknown) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
    } else {
      table.resize(id + 1, kCastUnknown);
    }
    T* t = dynamic_cast<T*>(c);
    table[id] = t ? static_cast<int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : kCastNone;
    return t;
  }
}

}  // namespace engine

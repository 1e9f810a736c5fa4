// GameObject: a named node of the scene tree that owns its components and its Transform.
//
// Made by GameObject::Create (code), by the content loader (scenes, templates) or by Instantiate.
// Destroy() is deferred to the end of the frame; until then the object still answers, afterwards every
// Ref to it or its components reads null. Objects under the persistent root survive scene loads.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject : public Object {
 public:
  // Creates an active object at the root of the current scene (or under `parent`). `rect`: give it a
  // RectTransform (UI). Awake of components added later runs at once when the object is active.
  static GameObject* Create(const std::string& name, Transform* parent = nullptr, bool rect = false);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  const std::string& tag() const { return tag_; }
  void SetTag(const std::string& t) { tag_ = t; }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const { return activeEpoch_ == treeEpoch_ ? activeCached_ : RecomputeActive(); }
  // Activating runs Awake (first time) and OnEnable on this subtree's components; deactivating runs OnDisable.
  void SetActive(bool on);

  Transform* transform() const { return transform_; }
  RectTransform* rectTransform() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Adds an already-made component (content loader).
  Component* AddComponentRaw(std::unique_ptr<Component> c, bool deferAwake = false) {
    Component* raw = c.get();
    Attach(std::move(c), deferAwake);
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  // False when no component the object has (or had) has role `r`: a quick no before a scan.
  bool MayHaveRole(Component::Role r) const { return (roles_ & r) != 0; }
  // The first live component with role `r` (GetComponent without RTTI, for the engine's hot passes).
  Component* FindRole(Component::Role r) const {
    if (!MayHaveRole(r)) return nullptr;
    for (auto& c : components_)
      if (!c->destroyed_ && c->HasRole(r)) return c.get();
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : transform_->children())
      if (includeInactive || ch->gameObject()->activeSelf())
        if (auto* t = ch->gameObject()->template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (auto* ch : transform_->children())
      if (includeInactive || ch->gameObject()->activeSelf())
        ch->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->template GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Child object by slash path relative to this object.
  GameObject* Find(const std::string& path) const;

  bool IsDestroyed() const { return destroyed_; }

  // --- engine internals ---
  void MarkDestroyed();  // called by World::Destroy
  void RunAwakeAndEnable();  // after content configured a freshly built tree
  void RemoveDestroyedComponents();
  // Content loader: a new object outside any tree whose lifecycle waits until RunAwakeAndEnable.
  static GameObject* CreateDetached(const std::string& name, bool rect);
  void SetActiveRaw(bool on) {
    active_ = on;
    TreeChanged();
  }
  // Anything activeInHierarchy reads (an active flag, a destroyed flag, a parent) changed somewhere:
  // every object's remembered answer is stale.
  static void TreeChanged() {
    ++treeEpoch_;
    ++searchEpoch_;
  }
  // Changes whenever the tree or the components on it change: a search over it may be kept while equal.
  static uint64_t TreeEpoch() { return treeEpoch_; }
  // What a first-found search (FindObjectOfType, GetComponentInChildren) answers may have changed
  // although activeInHierarchy's answers did not: siblings reordered, a component marked destroyed.
  static void SearchChanged() { ++searchEpoch_; }
  // Moves with TreeEpoch and on every SearchChanged: a first-found answer may be kept while it is equal.
  static uint64_t SearchEpoch() { return searchEpoch_; }

 private:
  friend class World;
  friend class Component;
  friend class Content;
  friend class ContentContext;
  GameObject(const std::string& name, bool rect);
  void Attach(std::unique_ptr<Component> c, bool deferAwake = false);
  void PropagateActive(bool nowActive);
  bool RecomputeActive() const;
  void ActivateComponent(Component* c);
  void DeactivateComponent(Component* c);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_ = true;
  bool destroyed_ = false;
  bool building_ = false;  // true while the content loader fills it: lifecycle waits
  // activeInHierarchy is asked for every component several times a frame and the tree rarely changes:
  // the answer is kept until the next change anywhere in the tree.
  static inline uint64_t treeEpoch_ = 1;
  static inline uint64_t searchEpoch_ = 1;
  mutable uint64_t activeEpoch_ = 0;
  mutable bool activeCached_ = false;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  uint8_t roles_ = 0;  // every role of the components attached, narrowed when destroyed ones are removed
};

template <class T>
T* Component::GetComponent() const {
  return go_ ? go_->GetComponent<T>() : nullptr;
}

// Deferred destruction of an object (and its subtree) or a single component, after `delay` scaled seconds.
void Destroy(GameObject* obj, float delay = 0);
void Destroy(Component* comp);
// Keeps a root object alive across scene loads (moves it under the persistent root).
void DontDestroyOnLoad(GameObject* obj);

}  // namespace engine

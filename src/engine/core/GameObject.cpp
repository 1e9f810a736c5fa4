#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(const std::string& name, bool rect) : name_(name) {
  std::unique_ptr<Transform> t;
  if (rect)
    t = std::make_unique<RectTransform>();
  else
    t = std::make_unique<Transform>();
  transform_ = t.get();
  transform_->go_ = this;
  transform_->awoken_ = true;
  roles_ = t->roles_;
  components_.push_back(std::move(t));
}

GameObject* GameObject::Create(const std::string& name, Transform* parent, bool rect) {
  auto* go = new GameObject(name, rect);  // owned by its parent's tree; freed by the destroy queue
  Transform* p = parent ? parent : World::Get().SceneRoot();
  go->transform_->SetParent(p);
  return go;
}

GameObject* GameObject::CreateDetached(const std::string& name, bool rect) {
  auto* go = new GameObject(name, rect);
  go->building_ = true;
  return go;
}

GameObject::~GameObject() {
  // Children first, then own components (the transform last, so components can still reach it).
  while (!transform_->children_.empty()) {
    Transform* c = transform_->children_.back();
    transform_->children_.pop_back();
    c->parent_ = nullptr;
    TreeChanged();
    delete c->gameObject();
  }
  if (transform_->parent_) {
    auto& v = transform_->parent_->children_;
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i] == transform_) {
        v.erase(v.begin() + static_cast<long>(i));
        break;
      }
    transform_->parent_ = nullptr;
    TreeChanged();
  }
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

RectTransform* GameObject::rectTransform() const {
  return transform_->IsRect() ? static_cast<RectTransform*>(transform_) : nullptr;
}

bool GameObject::RecomputeActive() const {
  const Transform* p = transform_->parent();
  activeCached_ = active_ && !destroyed_ && (!p || p->gameObject()->activeInHierarchy());
  activeEpoch_ = treeEpoch_;
  return activeCached_;
}

void GameObject::Attach(std::unique_ptr<Component> c, bool deferAwake) {
  Component* raw = c.get();
  raw->go_ = this;
  raw->DynamicTypeId();  // numbered now, while whole: first asked in its destructor, it would read as a base
  roles_ = static_cast<uint8_t>(roles_ | raw->roles_);
  components_.push_back(std::move(c));
  TreeChanged();
  World::Get().RegisterComponent(raw);
  if (deferAwake || building_) return;
  if (activeInHierarchy()) ActivateComponent(raw);
}

void GameObject::ActivateComponent(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    // Set before the call, so an Awake that toggles its own object cannot cause a second Awake.
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed or deactivated the object, in which case OnEnable must not follow.
    if (destroyed_ || c->destroyed_ || !activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enabledCalled_) {
    c->enabledCalled_ = true;
    c->OnEnable();
  }
}

void GameObject::DeactivateComponent(Component* c) {
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void GameObject::PropagateActive(bool nowActive) {
  // Snapshot: hooks may add components or children.
  std::vector<Component*> comps;
  for (auto& c : components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (nowActive)
      ActivateComponent(c);
    else
      DeactivateComponent(c);
  }
  std::vector<Ref<GameObject>> kids;
  for (Transform* t : transform_->children()) kids.emplace_back(t->gameObject());
  for (auto& k : kids)
    if (GameObject* g = k.Get())
      if (g->active_ && !g->destroyed_) g->PropagateActive(nowActive);
}

void GameObject::SetActive(bool on) {
  if (active_ == on) return;
  bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
  active_ = on;
  TreeChanged();
  if (building_ || destroyed_ || !parentActive) return;
  PropagateActive(on);
}

void GameObject::RunAwakeAndEnable() {
  building_ = false;
  // Taken before any Awake here runs, so children added by those hooks are not walked. Inactive
  // children are still visited, because their building_ flag must be cleared too.
  std::vector<Ref<GameObject>> kids;
  for (Transform* t : transform_->children()) kids.emplace_back(t->gameObject());
  if (activeInHierarchy()) {
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) ActivateComponent(c);
  }
  for (auto& k : kids)
    if (GameObject* g = k.Get()) g->RunAwakeAndEnable();
}

void GameObject::MarkDestroyed() {
  if (destroyed_) return;
  bool wasActive = activeInHierarchy();
  for (Transform* t : transform_->children()) t->gameObject()->MarkDestroyed();
  for (auto& c : components_) {
    if (wasActive) DeactivateComponent(c.get());
    if (!c->destroyed_) {
      c->destroyed_ = true;
      SearchChanged();
      if (c->awoken_) c->OnDestroy();
    }
  }
  destroyed_ = true;
  TreeChanged();
}

void GameObject::RemoveDestroyedComponents() {
  for (size_t i = 1; i < components_.size();) {
    if (components_[i]->destroyed_) {
      components_.erase(components_.begin() + static_cast<long>(i));
      TreeChanged();
    } else {
      ++i;
    }
  }
  roles_ = 0;
  for (auto& c : components_) roles_ = static_cast<uint8_t>(roles_ | c->roles_);
}

GameObject* GameObject::Find(const std::string& path) const {
  Transform* t = transform_->Find(path);
  return t ? t->gameObject() : nullptr;
}

void Destroy(GameObject* obj, float delay) {
  if (obj) World::Get().Destroy(obj, delay);
}
void Destroy(Component* comp) {
  if (comp) World::Get().Destroy(comp);
}
void DontDestroyOnLoad(GameObject* obj) {
  if (obj) World::Get().DontDestroyOnLoad(obj);
}

}  // namespace engine

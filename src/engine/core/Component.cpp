#include "engine/core/Component.h"

#include <typeindex>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() {
  // A component may be destroyed after the World is gone, and then there is nothing to unregister
  // from.
  if (World::Exists()) World::Get().UnregisterComponent(this);
}

namespace component_internal {
uint32_t DenseTypeId(const std::type_info& t) {
  static std::unordered_map<std::type_index, uint32_t> ids;  // every class asked about, numbered in order
  auto [it, added] = ids.try_emplace(std::type_index(t), static_cast<uint32_t>(ids.size()));
  return it->second;
}
}  // namespace component_internal

uint32_t Component::DynamicTypeId() const {
  if (typeId_ == UINT32_MAX) typeId_ = component_internal::DenseTypeId(typeid(*this));
  return typeId_;
}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && go_ && go_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Until the object is attached and built, only the flag is recorded.
  if (!go_ || go_->building_) return;
  if (on) {
    if (go_->activeInHierarchy()) go_->ActivateComponent(this);
  } else {
    go_->DeactivateComponent(this);
  }
}

RoutineId Component::StartCoroutine(Routine r) { return World::Get().StartRoutine(this, std::move(r)); }
void Component::StopCoroutine(RoutineId id) { World::Get().StopRoutine(id); }
void Component::StopAllCoroutines() { World::Get().StopRoutines(this); }

void Component::Invoke(const std::string& name, std::function<void()> fn, float delay) {
  // The rate of -1 fills the slot where InvokeRepeating passes its interval.
  World::Get().AddInvoke(this, name, std::move(fn), delay, -1);
}
void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, float delay, float rate) {
  World::Get().AddInvoke(this, name, std::move(fn), delay, rate);
}
void Component::CancelInvoke(const std::string& name) { World::Get().CancelInvokes(this, &name); }
void Component::CancelInvoke() { World::Get().CancelInvokes(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return World::Get().IsInvoking(this, name); }

const std::string& Component::tag() const { return go_->tag(); }
const std::string& Component::name() const { return go_->name(); }

}  // namespace engine

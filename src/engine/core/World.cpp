#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
World* g_world = nullptr;
}

// Entries are held by pointer, so a reference to one stays valid while routines_ grows during a
// resume. The entry owns the coroutine frames on its stack and destroys them innermost first.
struct World::RoutineEntry {
  RoutineId id;
  Ref<Component> owner;
  std::vector<Routine::Handle> stack;  // bottom: the started routine; top: the innermost nested one
  bool cancelled = false;
  ~RoutineEntry() {
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
  }
};

// Entries are held by value, so a reference to one does not survive a call that adds another. The
// remaining time is in scaled seconds.
struct World::InvokeEntry {
  Ref<Component> owner;
  std::string name;
  std::function<void()> fn;
  double remaining;
  float rate;  // < 0: once
  bool cancelled = false;
};

World::World() {
  assert(!g_world && "one World at a time");
  g_world = this;
  Time::Reset();
  sceneRoot_ = new GameObject("__scene", false);
  persistentRoot_ = new GameObject("__persistent", false);
}

World::~World() {
  // Routines and delayed calls go first, so none is left when the objects they work on are torn
  // down. Both roots are marked before either is deleted, and g_world is cleared last so that
  // teardown code can still reach the World.
  routines_.clear();
  invokes_.clear();
  // Deliver OnDisable/OnDestroy, then free. Components unregister themselves as they go.
  for (GameObject* r : {sceneRoot_, persistentRoot_}) r->MarkDestroyed();
  delete sceneRoot_;
  delete persistentRoot_;
  g_world = nullptr;
}

World& World::Get() {
  assert(g_world && "no World exists");
  return *g_world;
}
bool World::Exists() { return g_world != nullptr; }

Transform* World::SceneRoot() const { return sceneRoot_->transform(); }
Transform* World::PersistentRoot() const { return persistentRoot_->transform(); }

// ---------------------------------------------------------------- frame

void World::Step(float unscaledDt) {
  // While this is set, LoadScene only records its request. The Render phase clears it early, so a
  // load requested there would run at once.
  inFrame_ = true;
  Time::Advance(unscaledDt);
  for (FramePhase phase : kFramePhases) RunPhase(phase);
  inFrame_ = false;
}

void World::RunPhase(FramePhase phase) {
  switch (phase) {
    case FramePhase::Input:
      if (hooks_.input) hooks_.input();
      break;
    case FramePhase::UiEvents:
      if (hooks_.uiEvents) hooks_.uiEvents();
      break;
    case FramePhase::EarlyUpdates:
      RunEarlyUpdates();
      break;
    case FramePhase::Physics:
      if (hooks_.physics) {
        // Scaled time feeds the accumulator, so timeScale 0 stops physics. A frame of 0.040 s runs
        // two steps of 1/60 s and carries about 0.0067 s over.
        fixedAccumulator_ += Time::deltaTime();
        const float h = Time::fixedDeltaTime();
        int steps = 0;
        while (fixedAccumulator_ >= h && steps < 8) {  // cap: a long stall does not spiral
          hooks_.physics(h);
          fixedAccumulator_ -= h;
          ++steps;
        }
        // Time beyond the cap is dropped: a 0.5 s stall simulates 8 steps, about 0.133 s, and the
        // rest is not caught up later.
        if (steps == 8) fixedAccumulator_ = 0;
      }
      break;
    case FramePhase::Contacts:
      if (hooks_.contacts) hooks_.contacts();
      break;
    case FramePhase::Updates:
      RunStartsAndUpdates();
      break;
    case FramePhase::Routines:
      RunRoutines();
      RunInvokes();
      break;
    case FramePhase::Tweens:
      if (hooks_.tweens) hooks_.tweens();
      break;
    case FramePhase::LateUpdate:
      RunLateUpdates();
      if (hooks_.lateUpdate) hooks_.lateUpdate();
      break;
    case FramePhase::Destroy:
      FlushDestroyQueue();
      SwitchScene();
      break;
    case FramePhase::EndOfFrame:
      if (hooks_.endOfFrame) hooks_.endOfFrame();
      break;
    case FramePhase::Render:
      // Drawing is outside the frame: nothing it calls may queue a destroy or a scene load.
      inFrame_ = false;
      if (hooks_.render) hooks_.render();
      break;
  }
}

namespace {
// Component::isActiveAndEnabled, inline for the passes that ask it of every listed component each frame.
inline bool Live(const Component* c, const GameObject* go) {
  return c->enabled() && go && go->activeInHierarchy();
}
}  // namespace

void World::DropFromList(int list, size_t i) {
  lists_[list][i]->listIndex_[list] = Component::kNotListed;
  lists_[list][i] = nullptr;
  compact_ = true;
}

// True when c's class is known to have none of the callbacks in `callback` (all of them).
bool World::TypeLacks(const Component* c, uint8_t callback) const {
  return c->typeId_ < typeLacks_.size() && (typeLacks_[c->typeId_] & callback) == callback;
}

void World::NoteTypeLacks(const Component* c, uint8_t callback) {
  uint32_t id = c->DynamicTypeId();
  if (id >= typeLacks_.size()) typeLacks_.resize(id + 1, 0);
  typeLacks_[id] = static_cast<uint8_t>(typeLacks_[id] | callback);
}

void World::RunStartsAndUpdates() {
  std::vector<Component*>& updating = lists_[kUpdating];
  size_t n = updating.size();  // components added during this phase wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = updating[i];
    if (!c) continue;
    if (c->started_ && (c->noUpdate_ || TypeLacks(c, kLacksUpdate))) {  // never visited again
      NoteTypeLacks(c, kLacksUpdate);
      DropFromList(kUpdating, i);
      continue;
    }
    // Not started, but of a class with none of Start, Update, EarlyUpdate, LateUpdate: starting it
    // would call nothing and nothing waits for it (most UI components, many of them never shown).
    if (!c->started_ && TypeLacks(c, kLacksAll)) {
      DropFromList(kUpdating, i);
      continue;
    }
    if (!c->awoken_ || c->destroyed_ || !Live(c, c->go_)) continue;
    if (!c->started_) {
      c->started_ = true;
      c->Start();
      Component* after = updating[i];  // null if Start unloaded the scene it was in
      if (after == c && c->noStart_) NoteTypeLacks(c, kLacksStart);
      c = after;
      if (!c || c->destroyed_ || !Live(c, c->go_)) continue;
    }
    if (!c->noUpdate_) c->Update();
  }
}

// A class seen to lack EarlyUpdate or LateUpdate lacks it in every component of it, started or not, so
// those leave the list without waiting to be started and visited.
void World::RunEarlyUpdates() {
  std::vector<Component*>& early = lists_[kEarly];
  size_t n = early.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = early[i];
    if (!c) continue;
    if (c->noEarlyUpdate_ || TypeLacks(c, kLacksEarly)) {
      NoteTypeLacks(c, kLacksEarly);
      DropFromList(kEarly, i);
      continue;
    }
    if (c->started_ && !c->destroyed_ && Live(c, c->go_)) c->EarlyUpdate();
  }
}

void World::RunLateUpdates() {
  std::vector<Component*>& late = lists_[kLate];
  size_t n = late.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = late[i];
    if (!c) continue;
    if (c->noLateUpdate_ || TypeLacks(c, kLacksLate)) {
      NoteTypeLacks(c, kLacksLate);
      DropFromList(kLate, i);
      continue;
    }
    if (c->started_ && !c->destroyed_ && Live(c, c->go_)) c->LateUpdate();
  }
}

void World::RegisterComponent(Component* c) {
  for (int k = 0; k < kLists; ++k) {
    // Not on the EarlyUpdate or LateUpdate list when its class is known to have none.
    if ((k == kEarly && TypeLacks(c, kLacksEarly)) || (k == kLate && TypeLacks(c, kLacksLate))) continue;
    c->listIndex_[k] = static_cast<uint32_t>(lists_[k].size());
    lists_[k].push_back(c);
  }
}

void World::UnregisterComponent(Component* c) {
  // Each component knows its place in every list it is still on.
  for (int k = 0; k < kLists; ++k) {
    uint32_t& at = c->listIndex_[k];
    if (at == Component::kNotListed) continue;
    assert(at < lists_[k].size() && lists_[k][at] == c);
    lists_[k][at] = nullptr;
    at = Component::kNotListed;
    compact_ = true;
  }
}

void World::CompactComponents() {
  for (int k = 0; k < kLists; ++k) {
    std::vector<Component*>& list = lists_[k];
    size_t w = 0;
    for (Component* c : list)
      if (c) {
        c->listIndex_[k] = static_cast<uint32_t>(w);
        list[w++] = c;
      }
    list.resize(w);
  }
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component* owner, Routine r) {
  // Ids count up from 1, so 0 means that nothing was started.
  if (!r.Valid() || !owner) return 0;
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->owner = owner;
  e->stack.push_back(r.Release());
  RoutineId id = e->id;
  // The entry is listed before its first step so that a stop call made inside that step can find
  // it. The raw pointer holds even if the step starts more routines.
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  // The first step runs now, as callers expect code before the first await to have happened.
  raw->stack.back().promise().wait = WaitKind::NextFrame;
  // The id is returned even when the routine ended in its first step; RunRoutines sweeps the entry
  // later.
  if (!StepRoutine(*raw)) raw->cancelled = true;
  return id;
}

// Only marks the entry. The frames are freed in a later sweep, so a routine may stop itself while
// it is running.
void World::StopRoutine(RoutineId id) {
  for (auto& e : routines_)
    if (e->id == id) e->cancelled = true;
}

void World::StopRoutines(Component* owner) {
  Ref<Component> ref(owner);
  for (auto& e : routines_)
    if (e->owner == ref) e->cancelled = true;
}

// Resumes the routine's innermost step; returns false when the whole routine has ended.
bool World::StepRoutine(RoutineEntry& e) {
  // Runs until the innermost routine suspends on a real wait. If A awaits B and B waits one
  // second, the stack grows to A, B and the call returns true; when B ends it is popped and A
  // resumes in the same pass.
  while (!e.stack.empty() && !e.cancelled) {
    Routine::Handle h = e.stack.back();
    auto& p = h.promise();
    // Cleared before resuming, so the value read afterwards was set by this resume.
    p.wait = WaitKind::None;
    h.resume();
    // The body may have stopped its own routine. Its frames stay on the stack for the entry's
    // destructor to free.
    if (e.cancelled) return false;
    if (h.done()) {
      h.destroy();
      e.stack.pop_back();
      if (e.stack.empty()) return false;
      // The parent continues at once, in the same frame, as a nested routine's end does.
      continue;
    }
    if (p.wait == WaitKind::Child) {
      Routine::Handle child = p.child;
      // From here the stack alone holds the child's handle and destroys it.
      p.child = {};
      if (!child) continue;
      e.stack.push_back(child);
      continue;  // run the child's first step now
    }
    return true;  // suspended on a wait
  }
  return !e.cancelled && !e.stack.empty();
}

// Advances the routines present when the pass begins; one started during it has already taken its
// first step and is next looked at a frame later. Cancelled entries are erased only after the
// loop, so indexes stay fixed.
void World::RunRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.cancelled) continue;
    Component* owner = e.owner.Get();
    // An inactive object ends its routines for good; they do not resume on reactivation. Disabling
    // only the component does not stop them here.
    if (!owner || owner->destroyed_ || !owner->gameObject()->activeInHierarchy()) {
      e.cancelled = true;
      continue;
    }
    auto& p = e.stack.back().promise();
    bool ready = false;
    switch (p.wait) {
      case WaitKind::None:
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Scaled:
        p.remaining -= Time::deltaTime();
        // The tolerance absorbs rounding left by repeated subtraction, which could otherwise cost
        // one more frame.
        ready = p.remaining <= 1e-9;
        break;
      case WaitKind::Real:
        p.remaining -= Time::unscaledDeltaTime();
        ready = p.remaining <= 1e-9;
        break;
      // A missing predicate counts as met, so the routine cannot hang on it.
      case WaitKind::Until: ready = !p.pred || p.pred(); break;
      case WaitKind::Child: ready = true; break;
    }
    if (ready && !StepRoutine(*routines_[i])) routines_[i]->cancelled = true;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->cancelled; }),
                  routines_.end());
}

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component* owner, const std::string& name, std::function<void()> fn, float delay,
                      float rate) {
  // Even a zero delay waits for a RunInvokes pass; the function is not called from here. A
  // negative delay counts as zero.
  invokes_.push_back(InvokeEntry{owner, name, std::move(fn), std::max(0.f, delay), rate});
}

void World::CancelInvokes(Component* owner, const std::string* name) {
  Ref<Component> ref(owner);
  // A null name cancels all of the owner's calls.
  for (auto& e : invokes_)
    if (e.owner == ref && (!name || e.name == *name)) e.cancelled = true;
}

bool World::IsInvoking(const Component* owner, const std::string& name) const {
  Ref<Component> ref(const_cast<Component*>(owner));
  for (auto& e : invokes_)
    if (!e.cancelled && e.owner == ref && e.name == name) return true;
  return false;
}

void World::RunInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled) continue;
    Component* owner = invokes_[i].owner.Get();
    // Unlike routines, delayed calls keep running while the owner's object is inactive.
    if (!owner || owner->destroyed_) {
      invokes_[i].cancelled = true;
      continue;
    }
    invokes_[i].remaining -= Time::deltaTime();
    if (invokes_[i].remaining > 1e-9) continue;
    auto fn = invokes_[i].fn;  // copy: the call may add invokes and move the vector
    // The entry is settled before the call, so a one-shot no longer counts as invoking and may
    // schedule itself again. A repeat adds its rate to the overshoot: rate 0.5 with -0.02
    // remaining gives 0.48, which avoids drift. An entry fires at most once per frame, however
    // short its rate.
    if (invokes_[i].rate < 0)
      invokes_[i].cancelled = true;
    else
      invokes_[i].remaining += std::max(invokes_[i].rate, 1e-4f);
    if (fn) fn();
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e.cancelled; }),
                 invokes_.end());
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* obj, float delay) {
  if (!obj || obj == sceneRoot_ || obj == persistentRoot_) return;
  // The due time is in scaled time, so a pause holds it back. With the clock at 10 and a delay of
  // 2, the object goes in the first Destroy phase at time 12 or later.
  destroyQueue_.push_back({obj, nullptr, Time::time() + std::max(0.f, delay)});
}

void World::Destroy(Component* comp) {
  if (!comp) return;
  if (comp == comp->gameObject()->transform()) {
    Log::Error("a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  destroyQueue_.push_back({nullptr, comp, Time::time()});
}

void World::FlushDestroyQueue() {
  if (destroyQueue_.empty() && !compact_) return;
  double now = Time::time();
  // OnDestroy may destroy more; loop until the due part of the queue is empty.
  for (int guard = 0; guard < 16; ++guard) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroyQueue_) (d.at <= now + 1e-9 ? due : later).push_back(d);
    destroyQueue_ = std::move(later);
    if (due.empty()) break;
    std::vector<GameObject*> toDelete;
    for (auto& d : due) {
      if (GameObject* g = d.obj.Get()) {
        if (!g->destroyed_) {
          g->MarkDestroyed();
          toDelete.push_back(g);
        }
      } else if (Component* c = d.comp.Get()) {
        if (!c->destroyed_) {
          GameObject* g = c->gameObject();
          if (g->activeInHierarchy()) g->DeactivateComponent(c);
          c->destroyed_ = true;
          GameObject::SearchChanged();
          if (c->awoken_) c->OnDestroy();
          g->RemoveDestroyedComponents();
        }
      }
    }
    for (auto& r : toDelete) {
      // A parent destroyed in the same batch already deletes its children.
      bool ancestorQueued = false;
      for (Transform* t = r->transform()->parent(); t; t = t->parent())
        for (GameObject* o : toDelete)
          if (o == t->gameObject()) ancestorQueued = true;
      if (!ancestorQueued) delete r;
    }
  }
  if (compact_) {
    CompactComponents();
    compact_ = false;
  }
}

// Moves the whole top-level ancestor, not obj alone: for a button under Canvas/Top, all of Canvas
// becomes persistent. World placement is kept.
void World::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  Transform* t = obj->transform();
  while (t->parent() && t->parent() != SceneRoot() && t->parent() != PersistentRoot()) t = t->parent();
  t->SetParent(PersistentRoot(), true);
}

// ---------------------------------------------------------------- scenes

void World::ClearScene() {
  std::vector<GameObject*> roots;
  for (Transform* t : SceneRoot()->children()) roots.push_back(t->gameObject());
  for (GameObject* g : roots) g->MarkDestroyed();
  for (GameObject* g : roots) delete g;
  // Drop queued destroys that pointed into the cleared scene (their Refs now read null anyway).
  destroyQueue_.erase(std::remove_if(destroyQueue_.begin(), destroyQueue_.end(),
                                     [](auto& d) { return !d.obj.Get() && !d.comp.Get(); }),
                      destroyQueue_.end());
  CompactComponents();
}

bool World::LoadSceneNow(const std::string& name, std::string* error) {
  // Build into a detached holder first so a content error leaves the current scene untouched.
  auto* holder = new GameObject("__loading", false);
  holder->building_ = true;
  try {
    Content::BuildScene(name, holder->transform());
  } catch (const ContentError& e) {
    holder->MarkDestroyed();
    delete holder;
    CompactComponents();
    if (error) *error = e.what();
    // Logged without an echo: the program prints the fault once, as its own line, when it ends the run.
    Log::Write(LogLevel::Error, e.what(), false);
    ReportContentFault(e.what());
    return false;
  }
  ClearScene();
  activeScene_ = name;
  std::vector<Transform*> roots(holder->transform()->children());
  for (Transform* t : roots) t->SetParent(SceneRoot());
  delete holder;
  for (Transform* t : roots) t->gameObject()->RunAwakeAndEnable();
  return true;
}

void World::LoadScene(const std::string& name) {
  if (!inFrame_) {
    LoadSceneNow(name);
    return;
  }
  pendingScene_ = name;
}

// Nothing loads in the background: SwitchScene does the whole load in one Destroy phase. Progress
// goes from 0.1 to 1, showing 0.9 while activation is withheld.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  pendingScene_ = name;
  pendingAsync_ = op;
  op->progress = 0.1f;
  return op;
}

void World::SwitchScene() {
  if (pendingScene_.empty()) return;
  if (pendingAsync_) {
    // An async load waits for its activation flag; the loading bar reads progress meanwhile.
    if (!pendingAsync_->allowSceneActivation) {
      pendingAsync_->progress = 0.9f;
      return;
    }
  }
  // The request is cleared before loading, so a LoadScene made by the new scene's Awake is kept
  // for the next frame and not wiped afterwards.
  std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  auto op = std::move(pendingAsync_);
  pendingAsync_.reset();
  bool ok = LoadSceneNow(name);
  if (op) {
    // A failed load also sets isDone and full progress, so callers must check failed.
    op->failed = !ok;
    op->progress = 1;
    op->isDone = true;
  }
}

// ---------------------------------------------------------------- lookup

GameObject* World::FindPath(const std::string& path) const {
  // A path without names resolves to the root itself; null is returned then, as the hidden roots
  // are not handed out.
  for (Transform* root : {SceneRoot(), PersistentRoot()})
    if (Transform* t = root->Find(path)) return t == root ? nullptr : t->gameObject();
  return nullptr;
}

namespace {
// Searches depth first, parents before children: with A holding A1, then B, the order is A, A1, B.
// An inactive object hides its whole subtree.
GameObject* FindIn(Transform* t, const std::function<bool(GameObject*)>& pred) {
  for (Transform* c : t->children()) {
    GameObject* g = c->gameObject();
    if (!g->activeSelf() || g->IsDestroyed()) continue;
    if (pred(g)) return g;
    if (GameObject* r = FindIn(c, pred)) return r;
  }
  return nullptr;
}
}  // namespace

GameObject* World::FindByName(const std::string& name) const {
  auto pred = [&](GameObject* g) { return g->name() == name; };
  if (GameObject* g = FindIn(SceneRoot(), pred)) return g;
  return FindIn(PersistentRoot(), pred);
}

void World::SetFocus(bool focused) {
  size_t n = lists_[kAll].size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = lists_[kAll][i])
      if (c->isActiveAndEnabled()) c->OnApplicationFocus(focused);
}

}  // namespace engine

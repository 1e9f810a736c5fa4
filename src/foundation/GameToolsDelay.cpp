// GameTools' delayed calls: routines on one persistent runner object, so that a delay outlives the
// screen that asked for it (nothing cancels it) and survives scene loads.
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "foundation/GameTools.h"

namespace {

class DelayRunner : public engine::Component {};

// static: a weak handle to the one live object; it reads null once the object is gone
engine::Ref<DelayRunner> g_runner;

DelayRunner* Runner() {
  if (!g_runner) {
    engine::GameObject* holder = engine::GameObject::Create("GameToolsDelays");
    engine::World::Get().DontDestroyOnLoad(holder);
    g_runner = holder->AddComponent<DelayRunner>();
  }
  return g_runner.Get();
}

engine::Routine RunAfter(std::function<void()> action, float delay, bool realTime) {
  if (realTime)
    co_await engine::RealSeconds(delay);
  else
    co_await engine::Seconds(delay);
  if (action) action();
}

}  // namespace

void GameTools::DelayDoTweenNoUpdateAction(std::function<void()> action, float delay) {
  Runner()->StartCoroutine(RunAfter(std::move(action), delay, false));
}

void GameTools::DelayDoTweenUpdateAction(std::function<void()> action, float delay) {
  Runner()->StartCoroutine(RunAfter(std::move(action), delay, true));
}

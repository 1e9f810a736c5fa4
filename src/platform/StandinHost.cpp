#include "platform/StandinHost.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace {

class StandinHostComponent : public engine::Component {
 public:
  static StandinHostComponent* Get() {
    if (auto* h = instance.Get()) return h;
    if (!engine::World::Exists()) return nullptr;
    auto* go = engine::GameObject::Create("StandinHost");
    engine::World::Get().DontDestroyOnLoad(go);
    auto* h = go->AddComponent<StandinHostComponent>();
    instance = h;
    return h;
  }
  // Both parameters are taken by value so that they live in the coroutine frame; a reference could
  // dangle once After returns.
  engine::Routine Run(std::function<void()> fn, double delay) {
    co_await engine::NextFrame();
    if (delay > 0) co_await engine::RealSeconds(delay);
    if (fn) fn();
  }
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<StandinHostComponent> instance;
};

// static: set once at start-up, before any stand-in exists; read by the stand-ins as they are made
bool g_gameClock = false;

}  // namespace

void StandinHost::SetAnswersOnGameClock(bool on) { g_gameClock = on; }
bool StandinHost::AnswersOnGameClock() { return g_gameClock; }

void StandinHost::After(double realSeconds, std::function<void()> fn) {
  StandinHostComponent* host = StandinHostComponent::Get();
  if (!host) {
    engine::Log::Error("stand-in: engine not running; answer dropped");
    return;
  }
  host->StartCoroutine(host->Run(std::move(fn), realSeconds));
}

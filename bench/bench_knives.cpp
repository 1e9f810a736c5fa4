// What stuck knives cost: a game-scene frame in the null renderer with 0, 32, 64 and 128 knives stuck in
// the turning target (placed as the stage's own stuck knives are) and nobody throwing. The cost of a
// frame should grow with what moves, not with what is merely attached; compare the medians of
//   vostrel_bench --benchmark_filter='StuckKnives' --benchmark_repetitions=5
// against the 0-knife run of the same invocation (target: at most 0.2 us more per knife).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/random/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"
#include "state/GameManager.h"

using namespace engine;

namespace {

void BM_GameFrameWithStuckKnives(benchmark::State& state) {
  const int knives = static_cast<int>(state.range(0));
  PlayerPrefs::OpenInMemory();
  Random::InstallEngine(std::make_shared<EngineGenerator>(5));
  Audio::Init(std::make_unique<NullAudioDevice>());
  Audio::LoadClips(Content::Root());
  {
    World world;
    auto renderer = CreateNullRenderer(720, 1280);
    Input::Install(world);
    EventSystem::Install(world);
    Physics2D::Install(world);
    Tweens::Install(world);
    auto graphics = Graphics::Install(world, *renderer, Content::Root());
    GameManager::SetLevel(8);
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    if (!world.LoadSceneNow("GameScene")) {
      state.SkipWithError("GameScene did not load");
      return;
    }
    for (int i = 0; i < 180; ++i) world.Step(1.0f / 60);  // the target grows in and starts turning
    GamePlayManager* gm = GamePlayManager::instance.Get();
    Circle* circle = gm ? gm->currentCircle.Get() : nullptr;
    if (!circle) {
      state.SkipWithError("no target on screen");
      return;
    }
    for (int i = 0; i < knives; ++i) {
      GameObject* go = Instantiate(gm->knifePrefab, circle->transform());
      if (!go) break;
      if (Knife* k = go->GetComponent<Knife>()) {
        k->isHitted = true;
        k->isFire = true;
        k->SetCollidersEnabled(true);
      }
      Circle::setPosInCircle(circle, go, 360.0f * static_cast<float>(i) / static_cast<float>(knives), 0, 90);
      go->transform()->localScale = {0.68f, 0.68f};
    }
    for (int i = 0; i < 10; ++i) world.Step(1.0f / 60);
    for (auto _ : state) world.Step(1.0f / 60);
    state.counters["knives"] = knives;
    graphics.reset();
    Tweens::Shutdown();
    Physics2D::Shutdown();
  }
  Audio::Shutdown();
  Random::InstallEngine(nullptr);
  PlayerPrefs::Close();
}
BENCHMARK(BM_GameFrameWithStuckKnives)->Arg(0)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

// What stuck knives cost: a game-scene frame in the null renderer with 0, 32, 64 and 128 knives stuck in
// the turning target (placed as the stage's own stuck knives are) and nobody throwing. The cost of a
// frame should grow with what moves, not with what is merely attached; compare the medians of
//   vostrel_bench --benchmark_filter='StuckKnives' --benchmark_repetitions=5
// against the 0-knife run of the same invocation (target: at most 0.2 us more per knife).
#include <benchmark/benchmark.h>

#include "GameSceneBench.h"
#include "engine/core/GameObject.h"
#include "engine/render/NullRenderer.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Knife.h"

using namespace engine;

namespace {

void BM_GameFrameWithStuckKnives(benchmark::State& state) {
  const int knives = static_cast<int>(state.range(0));
  auto renderer = CreateNullRenderer(720, 1280);
  GameSceneBench game(*renderer, false);
  if (!game.ok()) {
    state.SkipWithError("GameScene did not load");
    return;
  }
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
  game.Frames(10);
  for (auto _ : state) game.Frames(1);
  state.counters["knives"] = knives;
}
BENCHMARK(BM_GameFrameWithStuckKnives)->Arg(0)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

// A game-scene frame during play, in the null renderer: the target turning with its stuck knives and rim
// pickups, knives thrown by the built-in player (and, for comparison, nobody playing). Measures World::Step
// with every module installed.
#include <benchmark/benchmark.h>

#include "GameSceneBench.h"
#include "engine/render/NullRenderer.h"

using namespace engine;

namespace {

void BM_GameSceneFrameDuringPlay(benchmark::State& state) {
  auto renderer = CreateNullRenderer(720, 1280);
  GameSceneBench game(*renderer, true);
  if (!game.ok()) {
    state.SkipWithError("GameScene did not load");
    return;
  }
  for (auto _ : state) game.Frames(1);
}
BENCHMARK(BM_GameSceneFrameDuringPlay)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The same scene with nobody playing: the target turning under its stuck knives, the HUD and the shell.
void BM_GameSceneFrameIdle(benchmark::State& state) {
  auto renderer = CreateNullRenderer(720, 1280);
  GameSceneBench game(*renderer, false);
  if (!game.ok()) {
    state.SkipWithError("GameScene did not load");
    return;
  }
  for (auto _ : state) game.Frames(1);
}
BENCHMARK(BM_GameSceneFrameIdle)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

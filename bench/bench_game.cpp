// A game-scene frame during play, in the null renderer: the target turning with its stuck knives and rim
// pickups, knives thrown by the built-in player. Measures World::Step with every module installed.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/autoplay/Autoplay.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/random/Random.h"
#include "engine/render/NullRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "state/GameManager.h"

using namespace engine;

namespace {

void BM_GameSceneFrameDuringPlay(benchmark::State& state) {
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
    // A returning player on level 8: stuck knives, pickups and bombs on the rim.
    GameManager::SetLevel(8);
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    if (!world.LoadSceneNow("GameScene")) {
      state.SkipWithError("GameScene did not load");
      return;
    }
    autoplay::Bot::Install(world, false);
    for (int i = 0; i < 180; ++i) world.Step(1.0f / 60);  // the target grows in and play starts
    for (auto _ : state) world.Step(1.0f / 60);
    autoplay::Bot::Uninstall();
    graphics.reset();
    Tweens::Shutdown();
    Physics2D::Shutdown();
  }
  Audio::Shutdown();
  Random::InstallEngine(nullptr);
  PlayerPrefs::Close();
}
BENCHMARK(BM_GameSceneFrameDuringPlay)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

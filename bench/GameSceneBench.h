// GameSceneBench: the game scene of a returning player on level 8 (stuck knives, pickups and bombs on the
// rim, the tutorial done), booted with every engine module the app installs and under the shell the
// loading scene leaves in a running game (its dialog root, toasts, overlays), for the benchmarks. The
// store lives in memory, the random source is seeded, audio is silent. Tear-down happens in reverse
// when the object goes. One at a time; main thread only.
#pragma once
#include <memory>

#include "app/autoplay/Autoplay.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/random/Random.h"
#include "engine/scene/Graphics.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "state/GameManager.h"

class GameSceneBench {
 public:
  // Draws through `renderer` (which must outlive this). With `bot` the built-in player plays (without
  // videos). After construction, ok() tells whether the scene loaded; 180 frames have run (the target
  // has grown in and turns).
  GameSceneBench(engine::Renderer& renderer, bool bot) {
    engine::PlayerPrefs::OpenInMemory();
    engine::Random::InstallEngine(std::make_shared<engine::EngineGenerator>(5));
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    engine::Audio::LoadClips(engine::Content::Root());
    world_ = std::make_unique<engine::World>();
    engine::Input::Install(*world_);
    engine::EventSystem::Install(*world_);
    engine::Physics2D::Install(*world_);
    engine::Tweens::Install(*world_);
    graphics_ = engine::Graphics::Install(*world_, renderer, engine::Content::Root());
    GameManager::SetLevel(8);
    for (int step = 1; step <= 4; ++step) GameManager::SetGuideStatusByStage(step);
    // The game runs under the shell: without it every search for an open dialog walks the whole tree.
    engine::GameObject* shell = engine::Instantiate("Shell");
    if (shell) engine::DontDestroyOnLoad(shell);
    ok_ = shell && world_->LoadSceneNow("GameScene");
    if (!ok_) return;
    if (bot) {
      autoplay::Bot::Install(*world_, false);
      bot_ = true;
    }
    Frames(180);
  }
  ~GameSceneBench() {
    if (bot_) autoplay::Bot::Uninstall();
    graphics_.reset();
    engine::Tweens::Shutdown();
    engine::Physics2D::Shutdown();
    world_.reset();
    engine::Audio::Shutdown();
    engine::Random::InstallEngine(nullptr);
    engine::PlayerPrefs::Close();
  }
  GameSceneBench(const GameSceneBench&) = delete;
  GameSceneBench& operator=(const GameSceneBench&) = delete;

  bool ok() const { return ok_; }
  engine::World& world() { return *world_; }
  engine::Graphics& graphics() { return *graphics_; }
  // Steps `n` frames of 1/60 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world_->Step(1.0f / 60);
  }

 private:
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::Graphics> graphics_;
  bool ok_ = false;
  bool bot_ = false;
};

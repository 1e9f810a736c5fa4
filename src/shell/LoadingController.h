// LoadingController: the only logic of the loading scene, the first scene the game opens.
//
// Once per launch, in order: the displayed energy is seeded from the stored energy (when created); on
// the first frame the game's log switch is set and the outside services start; then the texts, the A/B
// slots and the online box are set up; the bar fills in 100 steps of 0.01, one every 0.015 s of game time
// (several in one frame when a frame is longer), 1.5 s in all; then
// the next scene loads asynchronously: "HomeScene" for a returning player who finished the tutorial,
// "GameScene" otherwise (which marks "EnterGame"). Until the load is done the bar shows its progress
// (1.0 from 0.9 on). Analytics: "new_game_enter" (first launch) and "game_begin" on the game-scene path,
// then "game_enter".
// Content: {"type":"LoadingController", "image":{"path":..}} with a filled Image as the bar.
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class UIImage;
class AsyncOperation;
}  // namespace engine

class LoadingController : public engine::Component {
 public:
  engine::Ref<engine::UIImage> image;            // the progress bar (fill amount 0..1)
  std::shared_ptr<engine::AsyncOperation> async;  // the next scene's load, once started
  float progressValue = 0;                        // the last progress shown

  static constexpr int kSteps = 100;
  static constexpr float kStepFill = 0.01f;
  static constexpr float kStepTime = 0.015f;

  // The scene the player goes to from here: "HomeScene" or "GameScene" (no side effects).
  static std::string ChooseScene();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SDKInit();
  void GameInit();
  engine::Routine LoadingAni();
  void LoadNextScene();
};

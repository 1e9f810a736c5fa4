#include "shell/LoadingController.h"

#include "backend/ABTestManager.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "native/Platform.h"
#include "native/SDKManager.h"
#include "rewards/OnlineBoxController.h"
#include "state/GameHooks.h"
#include "state/GameConst.h"
#include "state/GameManager.h"
#include "state/LocalDataTool.h"
#include "ui/LanguageManager.h"

// The scenes the loading screen goes on to (the start-up content check makes sure they exist).
VOSTREL_REQUIRES_SCENE(Game, "GameScene");
VOSTREL_REQUIRES_SCENE(Home, "HomeScene");

VOSTREL_COMPONENT(LoadingController, "LoadingController");

namespace {
// Summed frame times fall a hair short of the step times they add up to.
constexpr double kTimeSlack = 1e-6;
}  // namespace

void LoadingController::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "image", image);
}

void LoadingController::Awake() { GameManager::SetPlayerPowerDisplay(GameManager::PlayerPower()); }

void LoadingController::Start() {
  SDKInit();
  GameInit();
  StartCoroutine(LoadingAni());
}

void LoadingController::SDKInit() {
  // The game's own debug lines follow IsDebug; a developer's --verbose (already on) stays on.
  if (GameConst::IsDebug) engine::Log::EnableDebug(true);
  if (SDKManager* sdk = SDKManager::Instance()) sdk->Setup();
  // Input is one-finger already: the engine never tracks a second pointer.
}

void LoadingController::GameInit() {
  if (LanguageManager* lm = LanguageManager::Instance()) lm->Setup();
  ABTestManager::InitABTest();
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Setup();
}

engine::Routine LoadingController::LoadingAni() {
  // Step i adds its 0.01 at i * 0.015 s on the sequence's own clock, not one step per frame: at 60 fps a
  // frame is longer than a step, and the fill must still end 1.5 s after it began.
  if (image) image->fillAmount = 0;
  const double start = engine::Time::time();
  int done = 0;
  while (true) {
    const double elapsed = engine::Time::time() - start + kTimeSlack;
    while (done < kSteps && done * static_cast<double>(kStepTime) <= elapsed) {
      if (image) image->fillAmount += kStepFill;
      ++done;
    }
    if (elapsed >= kSteps * static_cast<double>(kStepTime)) break;
    co_await engine::NextFrame();
  }
  LoadNextScene();
}

std::string LoadingController::ChooseScene() {
  const bool returning = LocalDataTool::GetBool("EnterGame") || GameManager::Level() > 1;
  return returning && GameManager::GetGuideStatusByStage(4) ? "HomeScene" : "GameScene";
}

void LoadingController::LoadNextScene() {
  engine::World& world = engine::World::Get();
  const std::string next = ChooseScene();
  if (next == "HomeScene") {
    async = world.LoadSceneAsync(next);
    async->allowSceneActivation = false;
  } else {
    LocalDataTool::SetBool("EnterGame", true);
    async = world.LoadSceneAsync(next);
    async->allowSceneActivation = false;
    if (GameHooks::startup->isNewUser && GameHooks::startup->isNewUser()) Platform::SendEvent("new_game_enter");
    Platform::SendEvent("game_begin");
  }
  if (OnlineBoxController* c = OnlineBoxController::Instance()) c->Init();
  Platform::SendEvent("game_enter");
  async->allowSceneActivation = true;
  Update();  // the bar shows the load's progress from this frame on
}

void LoadingController::Update() {
  if (!async || async->isDone) return;
  progressValue = async->progress < 0.9f ? async->progress : 1.0f;
  if (image) image->fillAmount = progressValue;
}

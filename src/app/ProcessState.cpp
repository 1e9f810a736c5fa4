#include "app/ProcessState.h"

#include "bonus/G_SpRewardConfig.h"
#include "bonus/SpLevelController.h"
#include "cashout/RedeemLayer.h"
#include "engine/core/Content.h"
#include "engine/core/Texts.h"
#include "engine/input/Input.h"
#include "engine/record/Recording.h"
#include "engine/render/ArtCache.h"
#include "engine/scene/Screen.h"
#include "engine/ui/EventSystem.h"
#include "foundation/Timer.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GuidManager.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/RandomController.h"
#include "native/OVApplication.h"
#include "platform/GameContext.h"
#include "platform/StandinHost.h"
#include "shell/GeneralFunction.h"
#include "shell/LoadingLayer.h"
#include "shell/MainMenu.h"
#include "state/PowerTimeManager.h"
#include "ui/DialogLayerManager.h"
#include "ui/SoundManager.h"
#include "ui/Toast.h"

namespace app {

void ResetProcessState() {
  // The game state of every folder: a new game is a new context (its slots are made again on first use).
  GameContext::NewGame();

  // Weak handles (they read null once their object is gone; cleared so none outlives its World).
  GamePlayManager::instance.Reset();
  KnifeCounter::intance.Reset();
  RandomController::instance.Reset();
  BalanceBox::instance.Reset();
  GuidManager::instance.Reset();
  PowerTimeManager::instance.Reset();
  DialogLayerManager::intance.Reset();
  SoundManager::instance.Reset();
  Toast::instance.Reset();
  GeneralFunction::intance.Reset();
  LoadingLayer::intance.Reset();
  MainMenu::intance.Reset();
  OVApplication::AppInstance.Reset();
  Timer::behaviour.Reset();
  SpLevelController::instance.Reset();
  G_SpRewardConfig::instance.Reset();
  RedeemLayer::instance.Reset();

  // Engine-wide caches, and what engine and platform screens read of the game (its texts, its number
  // style, the stand-ins' clock): the engine keeps its own statics.
  engine::ArtCache::SetDiskCache("");
  engine::Texts::Install({});
  engine::Texts::SetNumberStyle('.', ',');
  engine::Content::ClearCache();
  engine::Screen::Reset();
  engine::Input::Reset();
  engine::Recording::Finish(false);
  engine::Recording::SetCopyFolder("");
  StandinHost::SetAnswersOnGameClock(false);
  engine::EventSystem::Reset();
}

}  // namespace app

#include "app/ProcessState.h"

#include "ads/ADManager.h"
#include "backend/GameDeviceInfo.h"
#include "bonus/G_SpRewardConfig.h"
#include "bonus/SpLevelController.h"
#include "cashout/AndroidRedeem.h"
#include "cashout/RedeemConfig.h"
#include "cashout/RedeemLayer.h"
#include "engine/core/Content.h"
#include "engine/input/Input.h"
#include "engine/record/Recording.h"
#include "platform/StandinHost.h"
#include "engine/render/ArtCache.h"
#include "engine/scene/Screen.h"
#include "engine/ui/EventSystem.h"
#include "foundation/EventCenter.h"
#include "foundation/Timer.h"
#include "gameplay/BalanceBox.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GuidManager.h"
#include "gameplay/KnifeCounter.h"
#include "gameplay/RandomController.h"
#include "native/OVApplication.h"
#include "native/OVUtils.h"
#include "native/SDKManager.h"
#include "native/Platform.h"
#include "platform/NativeMessages.h"
#include "shell/GeneralFunction.h"
#include "shell/LoadingLayer.h"
#include "shell/MainMenu.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PowerTimeManager.h"
#include "ui/DialogLayerManager.h"
#include "ui/LanguageManager.h"
#include "ui/SoundManager.h"
#include "ui/Toast.h"
#include "ui/LanguageManager.h"
#include "engine/core/Texts.h"

namespace app {

void ResetProcessState() {
  // Bindings between folders and to the outside.
  GameHooks::ClearAll();
  engine::ArtCache::SetDiskCache("");
  EventCenter::ClearData();
  Platform::ClearSinks();
  ADManager::ResetForTests();
  OVUtils::ResetForTests();
  NativeMessages::Clear();
  OVApplication::onApplicationDidEnterBackground = nullptr;
  OVApplication::onApplicationWillEnterForeground = nullptr;
  GuidManager::mainMenuGuideHand = nullptr;
  AndroidRedeem::ResetProcessState();
  RedeemConfig::ResetProcessState();  // its tables may come from the settings
  SDKManager::ResetProcessState();
  // The language a run starts in, and what engine and platform screens read of it.
  LanguageManager::SetStartLanguage("IND");
  engine::Texts::Install({});
  engine::Texts::SetNumberStyle('.', ',');

  // Run flags and switches.
  GameManager::ResetProcessState();
  BalanceBox::ResetProcessState();
  GameConst::IsTest = false;
  GameConst::IsDebug = false;
  GameConst::NoAd = false;
  LanguageManager::SetStartLanguage("IND");
  GameDeviceInfo::_idfa = "id_fa";
  GameDeviceInfo::idfaEnabled = false;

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

  // Engine-wide caches.
  engine::Content::ClearCache();
  engine::Screen::Reset();
  engine::Input::Reset();
  engine::Recording::Finish(false);
  engine::Recording::SetCopyFolder("");
  StandinHost::SetAnswersOnGameClock(false);
  engine::EventSystem::Reset();
}

}  // namespace app

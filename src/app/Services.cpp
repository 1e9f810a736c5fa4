#include "app/Services.h"

#include <memory>
#include <string>

#include "ads/AdsStartup.h"
#include "app/CashoutServices.h"
#include "backend/AdminService.h"
#include "engine/core/Content.h"
#include "gameplay/BalanceBox.h"
#include "foundation/GameTools.h"
#include "state/Wallet.h"
#include "native/BuglyTool.h"
#include "native/Platform.h"
#include "native/SDKManager.h"
#include "native/TrackerManager.h"
#include "platform/LocalNotifications.h"
#include "platform/Standins.h"
#include "engine/core/Settings.h"
#include "state/GameConst.h"
#include "state/GameHooks.h"
#include "ui/LanguageManager.h"

namespace app {

void StartServices(const std::string& dataDir) {
  // 1. The phone's services are played by the desktop stand-ins.
  Standins::InstallDesktop(dataDir);
  LocalNotifications::Install(std::make_shared<DesktopNotifications>(dataDir));
  BuglyTool::SetDataDir(dataDir);

  // 2. The state services' analytics (milestones, energy and first-launch events) go to the analytics sinks.
  GameHooks::analytics->owner = &GameHooks::analytics;
  GameHooks::analytics->SendEvent = &Platform::SendEvent;
  GameHooks::analytics->AddedGold = &TrackerManager::AddedGold;
  GameHooks::analytics->AddedMoney = &TrackerManager::AddedMoney;
  GameHooks::analytics->AFID = &Platform::AppflyersID;

  // 3. Backend client: reports carry the attribution id (the reports themselves start in SDKManager::Setup).
  AdminService::SetAttributionIdSource(&Platform::AppflyersID);
  AdminService::Setup();

  // 4. The IsDebug setting: the debug panel and the free-video switch exist only with it.
  GameConst::IsDebug = engine::Settings::GetBool("IsDebug", false);

  // 5. The doors SDKManager::Setup opens into folders above it. The loading scene runs Setup. The
  //    cash-out SDK's start fills SDKManager::hooks->InitOvaroRedeem (Setup's step 6) and the offerwall
  //    reward dialog fills SDKManager::hooks->OpenAdJoeReward, each next to its stand-in.
  AdsStartup::Install();
  SDKManager::hooks->Text = [](const std::string& key) {
    LanguageManager* lm = LanguageManager::Instance();
    if (!lm) return key;
    lm->LoadLocalConfig();
    return lm->GetTextWithKey(key);
  };

  // 6. The cash-out SDK stand-in, its bridge (started by Setup's step 6) and the offerwall's reward dialog.
  StartCashout(dataDir);

  // 7. A won level's box the last run closed on (its reward dialog was open) is banked now, and so is
  //    every other reward a dialog or flight was still showing (online box, floating box, wheel, special level).
  BalanceBox::BankKeptBox();
  Wallet::PayAllOwed();
  GameTools::WatchDay();  // the latest day seen, kept with the store (a clock set back counts as it)
}

void StartServicesBeforeScene(const std::string& firstScene) {
  // The loading scene starts the services itself; any other first scene (--scene) gets them here, so
  // every launch starts them exactly once and before its first scene wakes.
  std::string loading;
  try {
    loading = engine::Content::Json("game.json").value("firstScene", std::string());
  } catch (const engine::ContentError&) {
  }
  if (firstScene == loading) return;
  if (SDKManager* sdk = SDKManager::Instance()) sdk->Setup();
}

void StopServices() {
  StopCashout();
  GameHooks::Release(GameHooks::analytics, &GameHooks::analytics);
  SDKManager::hooks = {};
  Standins::UninstallAll();
  LocalNotifications::Install(nullptr);
}

}  // namespace app

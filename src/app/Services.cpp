#include "app/Services.h"

#include "app/CashoutServices.h"

#include <string>

#include "ads/AdsStartup.h"
#include "backend/AdminService.h"
#include "state/GameHooks.h"
#include "engine/store/PlayerPrefs.h"
#include "native/Platform.h"
#include "native/TrackerManager.h"
#include "platform/AdvertisingId.h"
#include "platform/Standins.h"

namespace app {

void StartServices(const std::string& dataDir) {
  // The phone's services are played by the desktop stand-ins; then the ad and analytics services start.
  Standins::InstallDesktop(dataDir);
  AdsStartup::Init();

  // The state services' analytics (milestones, energy and first-launch events) go to the analytics sinks.
  GameHooks::analytics.owner = &GameHooks::analytics;
  GameHooks::analytics.SendEvent = &Platform::SendEvent;
  GameHooks::analytics.AddedGold = &TrackerManager::AddedGold;
  GameHooks::analytics.AddedMoney = &TrackerManager::AddedMoney;
  GameHooks::analytics.AFID = &Platform::AppflyersID;

  // Backend: reports carry the attribution id; the device and login reports follow the advertising id.
  AdminService::SetAttributionIdSource(&Platform::AppflyersID);
  AdminService::Setup();
  AdvertisingId::Request([](const std::string& id, bool, const std::string&) {
    const std::string user = Platform::AppflyersID();
    AdminService::ReportDevice(user);
    AdminService::ReportLogin(user);
    engine::PlayerPrefs::SetString("User_Idfa", id);
  });

  // The cash-out SDK stand-in, its bridge and the offerwall reward (one call of its own).
  StartCashout(dataDir);
}

void StopServices() {
  StopCashout();
  GameHooks::Release(GameHooks::analytics, &GameHooks::analytics);
  Standins::UninstallAll();
}

}  // namespace app

#include "app/Services.h"

#include <string>

#include "backend/AdminService.h"
#include "engine/store/PlayerPrefs.h"
#include "native/Platform.h"
#include "platform/AdvertisingId.h"

namespace app {

void StartServices() {
  // Backend: reports carry the attribution id; the device and login reports follow the advertising id.
  AdminService::SetAttributionIdSource(&Platform::AppflyersID);
  AdminService::Setup();
  AdvertisingId::Request([](const std::string& id, bool, const std::string&) {
    const std::string user = Platform::AppflyersID();
    AdminService::ReportDevice(user);
    AdminService::ReportLogin(user);
    engine::PlayerPrefs::SetString("User_Idfa", id);
  });
}

void StopServices() {}

}  // namespace app

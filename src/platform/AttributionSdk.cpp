#include "platform/AttributionSdk.h"

namespace {
std::shared_ptr<AttributionSdk>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<AttributionSdk> sdk;
  return sdk;
}
}  // namespace

void AttributionSdk::Install(std::shared_ptr<AttributionSdk> sdk) { Installed() = std::move(sdk); }
AttributionSdk* AttributionSdk::Get() { return Installed().get(); }

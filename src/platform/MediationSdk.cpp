#include "platform/MediationSdk.h"

namespace {
std::shared_ptr<MediationSdk>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<MediationSdk> sdk;
  return sdk;
}
}  // namespace

void MediationSdk::Install(std::shared_ptr<MediationSdk> sdk) { Installed() = std::move(sdk); }
MediationSdk* MediationSdk::Get() { return Installed().get(); }

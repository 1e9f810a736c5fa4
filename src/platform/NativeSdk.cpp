#include "platform/NativeSdk.h"

namespace {
std::shared_ptr<NativeSdk>& Installed() {
  // static: the service installed for the process (by the app or a test); Install replaces it
  static std::shared_ptr<NativeSdk> sdk;
  return sdk;
}
}  // namespace

void NativeSdk::Install(std::shared_ptr<NativeSdk> sdk) { Installed() = std::move(sdk); }
NativeSdk* NativeSdk::Get() { return Installed().get(); }

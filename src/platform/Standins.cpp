#include "platform/Standins.h"

#include <memory>

#include "platform/AttributionStandin.h"
#include "platform/MediationStandin.h"
#include "platform/NativeSdkStandin.h"

void Standins::InstallDesktop(const std::string& dataDir) {
  AttributionStandin::SetDataDir(dataDir);
  AttributionSdk::Install(std::make_shared<AttributionStandin>());
  MediationSdk::Install(std::make_shared<MediationStandin>());
  auto native = std::make_shared<NativeSdkStandin>();
  NativeSdk::Install(native);
  native->Start();
}

void Standins::UninstallAll() {
  AttributionSdk::Install(nullptr);
  MediationSdk::Install(nullptr);
  NativeSdk::Install(nullptr);
}

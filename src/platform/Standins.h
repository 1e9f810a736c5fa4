// Standins: installs the desktop stand-ins of the phone's ad, native and attribution services.
//
// The app calls InstallDesktop once at start-up, before the game's services start (AdsStartup::Init);
// tests install scripted fakes instead (ScriptedNativeSdk, ScriptedMediationSdk, ScriptedAttribution).
#pragma once
#include <string>

class Standins {
 public:
  // Start-up: the native SDK, the mediation SDK and the attribution SDK stand-ins, with the knobs of the
  // settings' "standins"; attribution events go to `dataDir`/analytics.jsonl.
  static void InstallDesktop(const std::string& dataDir);
  // Tests and shut-down: removes every installed SDK.
  static void UninstallAll();
};

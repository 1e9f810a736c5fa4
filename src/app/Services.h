// Services: the outside services the game starts at launch.
//
// StartServices installs the desktop stand-ins of the phone's services and fills the hooks the start-up
// needs (the ads' steps, the reminder texts); SDKManager::Setup, run by the loading scene, then starts
// them in order. New services install their stand-in and fill their SDKManager hook here.
#pragma once
#include <string>

namespace app {
// Main thread, once, after the engine modules are installed. `dataDir` receives analytics.jsonl, the
// notification schedule and crash reports.
void StartServices(const std::string& dataDir);
// Main thread, once, just before the first scene loads: runs SDKManager::Setup when that scene is not
// the loading scene (which runs it itself).
void StartServicesBeforeScene(const std::string& firstScene);
// Reverse order, at exit.
void StopServices();
}  // namespace app

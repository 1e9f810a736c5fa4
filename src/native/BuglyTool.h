// BuglyTool: starts the crash reporter (SDKManager::Setup, step 3).
//
// Init switches the reporter's debug mode off, starts it with the application id (SDKConfig::BuglyID)
// and its handler for uncaught errors: reports go to DATA_DIR/crashes/ (platform/CrashReporter). A
// malformed id leaves the reporter off with one warning; an absent one starts it without an id.
// SetDataDir comes first (the app, at start-up). Main thread.
#pragma once
#include <string>

class BuglyTool {
 public:
  // Where reports go (DATA_DIR/crashes) and whose log tail they carry (DATA_DIR/vostrel.log).
  static void SetDataDir(const std::string& dataDir);
  // Starts the reporter; true when it runs.
  static bool Init();
};

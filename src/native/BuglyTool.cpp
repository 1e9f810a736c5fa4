#include "native/BuglyTool.h"

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "native/Platform.h"
#include "native/SDKConfig.h"
#include "platform/CrashReporter.h"

#ifndef VOSTREL_VERSION
#define VOSTREL_VERSION "0"
#endif

namespace {
std::string& DataDir() {
  // static: the folder crash reports go to, set by the app at start-up
  static std::string d;
  return d;
}
}  // namespace

void BuglyTool::SetDataDir(const std::string& dataDir) { DataDir() = dataDir; }

bool BuglyTool::Init() {
  // No data dir (a test world, a tool): nowhere to write reports, so the reporter stays off.
  if (DataDir().empty()) {
    engine::Log::Debug("crash reporter: no data dir; off");
    return false;
  }
  if (SDKConfig::Check("BuglyID", SDKConfig::Form::Hex10) == SDKConfig::State::Malformed) return false;
  CrashReporterConfig c;
  c.crashDir = DataDir() + "/crashes";
  c.logFile = DataDir() + "/vostrel.log";
  c.version = VOSTREL_VERSION;
  c.appId = SDKConfig::BuglyID();
  // The ids known by now stay out of the report; the advertising id is added when it arrives.
  CrashReporter::AddPrivateId(engine::PlayerPrefs::GetString("User_Idfa"));
  CrashReporter::AddPrivateId(Platform::AppflyersID());
  return CrashReporter::Start(c);
}

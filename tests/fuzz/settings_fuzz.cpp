// libFuzzer target: the settings loader with a fuzzed file and a fuzzed environment override. The input's
// first line becomes VOSTREL_adminUrl (NUL bytes dropped); the rest is the settings file. Loading and
// every typed read must work or refuse with a reason, without a crash or sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Settings.h"

namespace {
std::string g_path;

void Setup() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vostrel-settings-fuzz-XXXXXX").string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) std::abort();
  close(fd);
  g_path = tmpl;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto nl = input.find('\n');
  std::string env = input.substr(0, nl);
  std::erase(env, '\0');
  setenv("VOSTREL_adminUrl", env.c_str(), 1);
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out << (nl == std::string::npos ? std::string() : input.substr(nl + 1));
  }
  engine::Settings::Clear();
  std::string error;
  if (!engine::Settings::Load(g_path, &error) && error.empty()) __builtin_trap();
  for (const char* key : {"adminUrl", "adminKey", "adminSecret", "IsDebug", "redeemKey", "standins", "x"}) {
    (void)engine::Settings::Has(key);
    (void)engine::Settings::GetString(key, "d");
    (void)engine::Settings::GetBool(key, true);
    (void)engine::Settings::GetDouble(key, 1.5);
    (void)engine::Settings::GetInt(key, 7);
    (void)engine::Settings::Get(key);
  }
  (void)engine::Settings::StandinDouble("attribution", "conversion_delay_seconds", 1.0);
  (void)engine::Settings::Describe();
  unsetenv("VOSTREL_adminUrl");
  return 0;
}

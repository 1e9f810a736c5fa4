#include "app/DataDir.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/PrivateFiles.h"

namespace app {

bool PrepareDataDir(const std::string& requested, std::string& out, std::string& error) {
  std::string dir = requested;
  if (dir.empty()) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (xdg && *xdg)
      dir = std::string(xdg) + "/vostrel";
    else if (home && *home)
      dir = std::string(home) + "/.local/share/vostrel";
    else
      dir = "vostrel-data";
  }
  // 0700, this user's, and no one else may write it: a folder others can write could hold planted links.
  const std::string why = engine::PrivateFiles::MakeFolder(dir);
  if (!why.empty()) {
    error = "data dir " + why;
    return false;
  }
  std::error_code ec;
  out = std::filesystem::absolute(dir, ec).string();
  return true;
}

std::string PrepareCacheDir() {
  const std::string dir = UserCacheDir();
  if (dir.empty()) return {};
  std::error_code ec;
  // One that cannot be made only costs the caches; one that exists but is not private is refused.
  const bool existed = std::filesystem::exists(dir, ec);
  const std::string why = engine::PrivateFiles::MakeFolder(dir);
  if (why.empty() || !existed) return existed ? why : std::string();
  return "cache dir " + why;
}

std::string UserCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg) return std::string(xdg) + "/vostrel";
  if (home && *home) return std::string(home) + "/.cache/vostrel";
  return "";
}

}  // namespace app

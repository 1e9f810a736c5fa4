/*
 * Picks the game's folders from the request or the environment, treating a variable that is set
 * but empty as unset.
 */
#include "app/DataDir.h"

#include <cstdlib>
#include <filesystem>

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
  // create_directories also returns false for a folder that already exists, so `ec` and
  // is_directory decide instead of its result.
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    error = "data dir " + dir + " cannot be created: " + ec.message();
    return false;
  }
  // Made absolute so that a later change of working directory does not move it.
  out = std::filesystem::absolute(dir).string();
  return true;
}

std::string UserCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && *xdg) return std::string(xdg) + "/vostrel";
  if (home && *home) return std::string(home) + "/.cache/vostrel";
  return "";
}

}  // namespace app

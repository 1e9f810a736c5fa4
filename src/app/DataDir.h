// Where the game keeps its files: --data-dir, else $XDG_DATA_HOME/vostrel, else ~/.local/share/vostrel.
#pragma once
#include <string>

namespace app {
// Resolves and creates the folder. Returns false with `error` set when it cannot be created.
bool PrepareDataDir(const std::string& requested, std::string& out, std::string& error);
// The user's cache folder for things the game can make again (synthesised sound):
// $XDG_CACHE_HOME/vostrel, else ~/.cache/vostrel; "" when neither is known. Not created here.
std::string UserCacheDir();
}  // namespace app

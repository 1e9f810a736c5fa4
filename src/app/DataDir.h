// Where the game keeps its files: --data-dir, else $XDG_DATA_HOME/vostrel, else ~/.local/share/vostrel.
#pragma once
#include <string>

namespace app {
// Resolves and creates the folder (0700). Returns false with `error` set when it cannot be created, or
// when it belongs to another user or others may write it.
bool PrepareDataDir(const std::string& requested, std::string& out, std::string& error);
// Creates the user's cache folder (0700) when missing. "" when fine or when it cannot be made (the
// caches are then only not kept); the reason when it exists but is another user's or others may write it.
std::string PrepareCacheDir();
// The user's cache folder for things the game can make again (synthesised sound):
// $XDG_CACHE_HOME/vostrel, else ~/.cache/vostrel; "" when neither is known. PrepareCacheDir makes it.
std::string UserCacheDir();
}  // namespace app

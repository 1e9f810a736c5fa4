// SoundCache: the synthesised clips kept in the user's cache folder, so the next start skips synthesis.
//
// The file is untrusted input (anything may have been written there): every field is checked before
// anything is allocated from it — the names are the ones asked for, each once; the channel count is the
// one expected for that name; the sample rate is the rate asked for; the sample count fits both the
// synthesiser's longest sound and the bytes left in the file; a checksum over every sample closes the
// file. Anything else reads as "no cache" and the caller synthesises again (and rewrites the file).
// Written through PrivateFiles (0600, a new file renamed into place). Any thread.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace engine {

struct SoundCacheEntry {
  int channels = 1;
  double maxSeconds = 60;  // the longest this sound can be
};
using SoundCacheClips = std::vector<std::pair<std::string, Pcm>>;

// Parses a cache file's bytes; false (and `out` untouched) when they are not exactly a cache of the
// `expected` sounds at `rate`.
bool ParseSoundCache(std::string_view bytes, int rate, const std::map<std::string, SoundCacheEntry>& expected,
                     SoundCacheClips& out);
// Reads and parses `path` (never through a link; its size bounded by what `expected` can hold).
bool ReadSoundCache(const std::string& path, int rate, const std::map<std::string, SoundCacheEntry>& expected,
                    SoundCacheClips& out);
// The bytes ParseSoundCache reads back.
std::string EncodeSoundCache(const SoundCacheClips& clips);
// Writes the file whole (a failure only costs the next start its synthesis).
bool WriteSoundCache(const std::string& path, const SoundCacheClips& clips);

}  // namespace engine

// libFuzzer target: the kept sound file's reader with any bytes. It must refuse or accept without a
// crash or sanitizer report, allocate nothing past what the file holds, and what it accepts must encode
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/audio/SoundCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::map<std::string, engine::SoundCacheEntry> expected = {{"beep", {1, 0.5}}, {"tune", {2, 1.0}}};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  engine::SoundCacheClips out;
  if (engine::ParseSoundCache(bytes, 8000, expected, out) && engine::EncodeSoundCache(out) != bytes) std::abort();
  return 0;
}

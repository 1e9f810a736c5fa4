// libFuzzer target: the kept-raster reader with any file. The input is written to one temporary file
// and read back as a raster of a 64-byte SVG at scale 1; it must refuse or accept without a crash or
// sanitizer report, and an accepted raster has exactly the pixels the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/ArtCache.h"

namespace {
std::string g_path;
void Setup() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vostrel-art-cache-fuzz-XXXXXX").string();
  int fd = mkstemp(tmpl.data());
  if (fd < 0) std::abort();
  close(fd);
  g_path = tmpl;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  {
    std::ofstream out(g_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Vec2 sz, pivot;
  engine::Image img;
  if (engine::ArtCache::ReadKept(g_path, 1.0f, 64, sz, pivot, img) &&
      img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4)
    std::abort();
  return 0;
}

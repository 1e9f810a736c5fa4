// libFuzzer target: the content loader with a fuzzed scene and a fuzzed template. The input is the
// scene file, then optionally a line "@@" and the template file (named "FuzzT", which the scene may
// instantiate). Loading must succeed or stop with a content error, without a crash or sanitizer report;
// a loaded scene runs one frame. Sprites resolve against the game's art; only the engine's own component
// types are linked, so game types are content errors here.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {
std::string g_root;

void Setup() {
  engine::Log::EnableStderr(false);
  engine::Log::SetSink([](engine::LogLevel, const std::string&) {});
  std::string tmpl = (std::filesystem::temp_directory_path() / "vostrel-content-fuzz-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  g_root = tmpl;
  std::filesystem::create_directories(g_root + "/scenes");
  std::filesystem::create_directories(g_root + "/templates");
  std::filesystem::create_directory_symlink(std::string(VOSTREL_CONTENT_DIR) + "/art", g_root + "/art");
  engine::Content::SetRoot(g_root);
}

void Write(const std::string& relative, const std::string& text) {
  std::ofstream out(g_root + "/" + relative, std::ios::binary | std::ios::trunc);
  out << text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Setup(), true);
  (void)ready;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find("\n@@\n");
  Write("scenes/FuzzScene.json", input.substr(0, split));
  Write("templates/FuzzT.json", split == std::string::npos ? std::string("{}") : input.substr(split + 4));
  engine::Content::ClearCache();
  {
    engine::World world;
    std::string error;
    const bool loaded = world.LoadSceneNow("FuzzScene", &error);
    // VOSTREL_FUZZ_VERBOSE=1: say how each input fared (for checking seeds).
    static const bool verbose = std::getenv("VOSTREL_FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "scene: %s\n", loaded ? "loaded" : error.c_str());
    if (loaded) {
      world.Step(1.0f / 60.0f);
    } else if (error.empty()) {
      __builtin_trap();  // a refused scene always says why
    }
    engine::Content::Instantiate("FuzzT", nullptr);
    world.Step(1.0f / 60.0f);
  }
  return 0;
}

// The first frame's art: drawn with librsvg at a first start (an empty cache folder), read back from the
// cache folder at the next, without loading librsvg at all, to the same pixels; librsvg that cannot be
// loaded when art must be drawn ends the start in one line and exit code 2. A headless start loads none
// of the libraries opened on first use (librsvg, SDL_mixer, libcurl, libnotify).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/E2eKit.h"

namespace fs = std::filesystem;
using e2e::ProgramLines;
using e2e::TempDir;

namespace {

size_t FilesIn(const fs::path& dir) {
  std::error_code ec;
  size_t n = 0;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

}  // namespace

TEST(E2eStartupArt, AWarmCacheDrawsTheSameFirstFrameWithoutTheLibrariesOpenedOnFirstUse) {
  TempDir tmp;
  // Libraries the dynamic loader finds first and cannot load: a run that opens one fails.
  fs::create_directories(tmp / "nolib");
  for (const char* lib : {"librsvg-2.so.2", "libSDL2_mixer-2.0.so.0", "libcurl.so.4", "libnotify.so.4"})
    e2e::WriteText(tmp / ("nolib/" + std::string(lib)), "not a library");
  for (const std::string scene : {"Loading", "GameScene"}) {
    SCOPED_TRACE(scene);
    const std::string cache = tmp / ("cache-" + scene);
    auto start = [&](const std::string& name, bool withoutLibrsvg) {
      e2e::ChildEnv env = e2e::GameEnv(tmp.path());
      env.set["XDG_CACHE_HOME"] = cache;
      if (withoutLibrsvg) env.set["LD_LIBRARY_PATH"] = tmp / "nolib";
      return e2e::Run("vostrel",
                      {e2e::BinPath("vostrel"), "--headless", "--frames", "1", "--seed", "3", "--scene", scene,
                       "--data-dir", tmp / ("data-" + name), "--screenshot", tmp / (name + ".png")},
                      env, tmp.path(), 90);
    };
    const std::string cold = scene + "-cold", warm = scene + "-warm", none = scene + "-none";
    auto first = start(cold, false);
    ASSERT_TRUE(first.exitCode) << first.described;
    ASSERT_EQ(*first.exitCode, 0) << first.described;
    ASSERT_GT(FilesIn(fs::path(cache) / "vostrel/art"), 0u) << "the first start keeps its art";

    auto second = start(warm, true);
    ASSERT_TRUE(second.exitCode) << second.described;
    ASSERT_EQ(*second.exitCode, 0) << "a warm start needs none of them: " << second.described;
    const std::string a = e2e::ReadText(tmp / (cold + ".png")), b = e2e::ReadText(tmp / (warm + ".png"));
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the first frame from kept art is the first frame drawn";

    // Art to draw and no librsvg: one line naming the library, exit code 2.
    fs::remove_all(fs::path(cache) / "vostrel/art");
    auto third = start(none, true);
    ASSERT_TRUE(third.exitCode) << third.described;
    EXPECT_EQ(*third.exitCode, 2) << third.described;
    auto lines = ProgramLines(third.err);
    ASSERT_EQ(lines.size(), 1u) << third.err;
    EXPECT_NE(lines[0].find("librsvg-2.so.2 cannot be loaded"), std::string::npos) << lines[0];
  }
}

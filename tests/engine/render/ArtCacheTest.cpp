// ArtCache: SVG sizes and pivots, texture sizes per display scale, pixel colours, and missing or broken art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/ArtCache.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderTestUtil.h"

using namespace engine;
using namespace render_test;

namespace {

const std::string kArt = std::string(VOSTREL_TEST_DATA) + "/art";

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// One frame of `s` drawn at its natural size, twice enlarged, centred at (40, 20).
Image DrawEnlarged(Renderer& r, const Sprite* s) {
  r.BeginFrame(Color::Black());
  DrawQuad q;
  q.sprite = s;
  q.size = s->size;
  q.pivot = s->pivot;
  q.xf = ToScreen({40, 20}, 0, {2, 2});
  r.Draw(q);
  r.EndFrame();
  return ReadFrame(r);
}

}  // namespace

TEST(ArtCache, TextureSizeFollowsTheScaleAndSpritesStayPut) {
  auto r = CreateHeadlessRenderer(64, 64);
  ASSERT_TRUE(r);
  struct Case {
    float scale;
    float texW, texH;
  };
  const Case cases[] = {{1.0f, 40, 20}, {0.5625f, 23, 12}, {2.0f, 80, 40}, {0.1f, 4, 2}};
  ArtCache art(*r, kArt, cases[0].scale);
  const Sprite* s = art.Get("blocks");
  ASSERT_NE(s, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    art.SetScale(c.scale);
    EXPECT_EQ(art.Get("blocks"), s) << "redrawn in place, so held pointers stay good";
    EXPECT_TRUE(s->Valid());
    EXPECT_EQ(s->size, Vec2(40, 20)) << "size stays in reference units";
    EXPECT_EQ(s->source, Rect(0, 0, c.texW, c.texH));
  }
}

TEST(ArtCache, DrawsTheSvgsColoursWithStraightAlpha) {
  Vec2 size, pivot;
  Image img;
  std::string error;
  ASSERT_TRUE(ArtCache::Rasterise(kArt + "/blocks.svg", 2.0f, size, pivot, &img, error)) << error;
  ASSERT_EQ(img.width, 80);
  ASSERT_EQ(img.height, 40);
  EXPECT_TRUE(Near(PixelAt(img, 20, 20), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(img, 60, 10), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(img, 60, 30), {0, 255, 0, 128}, 1)) << "un-premultiplied";

  // And through the renderer: the sprite drawn at its natural size lands the same way on screen.
  auto r = CreateHeadlessRenderer(80, 40);
  ASSERT_TRUE(r);
  ArtCache art(*r, kArt, 2.0f);
  const Sprite* s = art.Get("blocks");
  ASSERT_NE(s, nullptr);
  Image frame = DrawEnlarged(*r, s);
  EXPECT_TRUE(Near(PixelAt(frame, 20, 20), {255, 0, 0, 255}));
  EXPECT_TRUE(Near(PixelAt(frame, 60, 10), {0, 0, 255, 255}));
  EXPECT_TRUE(Near(PixelAt(frame, 60, 30), {0, 128, 0, 255}, 2));
}

TEST(ArtCache, SizeFromViewBoxAndPivotFromTheRootElement) {
  auto r = CreateNullRenderer(720, 1280);
  ArtCache art(*r, kArt, 1.0f);
  const Sprite* box = art.Get("viewbox_only");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size, Vec2(30, 60));
  EXPECT_EQ(box->pivot, Vec2(0.5f, 0.5f));
  const Sprite* knife = art.Get("pivoted");
  ASSERT_NE(knife, nullptr);
  EXPECT_EQ(knife->size, Vec2(16, 100));
  EXPECT_FLOAT_EQ(knife->pivot.x, 0.5f);
  EXPECT_FLOAT_EQ(knife->pivot.y, 0.1f);

  // A malformed pivot warns, naming the file, and falls back to the centre.
  std::string dir = ::testing::TempDir();
  WriteFile(dir + "art_bad_pivot.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" data-pivot=\"0.5\"/>");
  LogCapture log;
  ArtCache tmp(*r, dir, 1.0f);
  const Sprite* s = tmp.Get("art_bad_pivot");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pivot, Vec2(0.5f, 0.5f));
  EXPECT_EQ(log.Count("art_bad_pivot.svg: data-pivot"), 1);
  std::remove((dir + "art_bad_pivot.svg").c_str());
}

TEST(ArtCache, MissingOrBrokenArtLogsOnceAndGivesNull) {
  auto r = CreateHeadlessRenderer(16, 16);
  ASSERT_TRUE(r);
  LogCapture log;
  ArtCache art(*r, kArt, 1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(art.Get("no_such_art"), nullptr);
    EXPECT_EQ(art.Get("broken"), nullptr);
  }
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.Count("art: " + kArt + "/no_such_art.svg: file not found"), 1);
  EXPECT_EQ(log.Count("art: " + kArt + "/broken.svg: "), 1);
  for (const auto& line : log.lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_FALSE(art.Preload({"blocks", "no_such_art"}));
  EXPECT_TRUE(art.Preload({"blocks", "viewbox_only"}));
  EXPECT_EQ(log.lines.size(), 2u) << "still only the first report of each";

  // Art deleted after it loaded: a rescale logs it and the held sprite stops drawing but stays valid memory.
  std::string dir = ::testing::TempDir();
  WriteFile(dir + "art_vanishing.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
  ArtCache tmp(*r, dir, 1.0f);
  const Sprite* s = tmp.Get("art_vanishing");
  ASSERT_NE(s, nullptr);
  std::remove((dir + "art_vanishing.svg").c_str());
  tmp.SetScale(2.0f);
  EXPECT_FALSE(s->Valid());
  EXPECT_EQ(tmp.Get("art_vanishing"), nullptr);
  EXPECT_EQ(log.Count("art_vanishing.svg: file not found"), 1);
}

TEST(ArtCache, NullRendererStillReportsSizes) {
  auto r = CreateNullRenderer(405, 720);
  ArtCache art(*r, kArt, 0.5625f);
  const Sprite* s = art.Get("blocks");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->Valid());
  EXPECT_EQ(s->size, Vec2(40, 20));
  EXPECT_EQ(s->source, Rect(0, 0, 23, 12));
}

TEST(ArtCache, KeptRastersAreReadBackUntilTheSvgChangesAndBrokenOnesAreDrawnAgain) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "art-disk-cache";
  fs::remove_all(root);
  const fs::path artDir = root / "art", cacheDir = root / "cache";
  fs::create_directories(artDir);
  fs::copy_file(kArt + "/blocks.svg", artDir / "blocks.svg");
  ArtCache::SetDiskCache(cacheDir.string());
  auto r = CreateHeadlessRenderer(80, 40);
  ASSERT_TRUE(r);
  // The top-left pixel block of "blocks" as a fresh cache draws it (red when drawn from the SVG).
  auto shown = [&] {
    ArtCache art(*r, artDir.string(), 2.0f);
    const Sprite* s = art.Get("blocks");
    EXPECT_NE(s, nullptr);
    return s ? PixelAt(DrawEnlarged(*r, s), 20, 20) : Rgba{};
  };
  auto kept = [&] {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(cacheDir)) out.push_back(e.path());
    return out;
  };
  EXPECT_TRUE(Near(shown(), {255, 0, 0, 255}));
  ASSERT_EQ(kept().size(), 1u);
  const fs::path file = kept()[0];

  // Paint the kept pixels white: the next start shows white, so it read them instead of drawing.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t pixels = 80u * 40u * 4u;
  ASSERT_GT(bytes.size(), pixels);
  std::fill(bytes.end() - static_cast<std::ptrdiff_t>(pixels), bytes.end(), '\xff');
  WriteFile(file.string(), bytes);
  EXPECT_TRUE(Near(shown(), {255, 255, 255, 255}));

  // A kept raster cut short is drawn again.
  WriteFile(file.string(), bytes.substr(0, bytes.size() - 7));
  EXPECT_TRUE(Near(shown(), {255, 0, 0, 255}));

  // Any change to the SVG's bytes gives another key: the white picture is never shown for it.
  WriteFile(file.string(), bytes);
  {
    std::ofstream(artDir / "blocks.svg", std::ios::app) << "<!-- edited -->\n";
  }
  EXPECT_TRUE(Near(shown(), {255, 0, 0, 255}));

  // Other scales (a window being resized) are drawn but not kept.
  const size_t before = kept().size();
  {
    ArtCache art(*r, artDir.string(), 2.0f);
    ASSERT_NE(art.Get("blocks"), nullptr);
    art.SetScale(1.25f);
    art.SetScale(0.75f);
  }
  EXPECT_EQ(kept().size(), before);
  ArtCache::SetDiskCache("");
  fs::remove_all(root);
}

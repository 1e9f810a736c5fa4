// ArtCache: SVG sizes and pivots, texture sizes per display scale, pixel colours, and missing or broken art.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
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

// Art drawn ahead on worker threads gives what drawing it when asked gives: the same sprites, textures
// made in the order asked, the same pixels, and the same one line for broken or missing art, logged
// when it is asked for.
TEST(ArtCache, PrefetchedArtIsTheSameAsArtDrawnWhenAskedFor) {
  const std::vector<std::string> names = {"blocks", "no_such_art", "pivoted", "broken", "viewbox_only"};
  struct Seen {
    std::vector<TextureId> textures;
    std::vector<Sprite> sprites;
    std::vector<Image> frames;
    std::vector<std::string> log;
  };
  auto run = [&](bool prefetch) {
    Seen seen;
    auto r = CreateHeadlessRenderer(80, 40);
    EXPECT_TRUE(r);
    if (!r) return seen;
    LogCapture log;
    ArtCache art(*r, kArt, 2.0f);
    if (prefetch) {
      art.Prefetch(names);
      art.Prefetch(names);  // asked again: nothing drawn twice
      EXPECT_TRUE(log.lines.empty()) << "nothing is reported before it is asked for";
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      const Sprite* s = art.Get(*it);
      seen.textures.push_back(s ? s->texture : 0);
      seen.sprites.push_back(s ? *s : Sprite{});
      if (s) seen.frames.push_back(DrawEnlarged(*r, s));
    }
    seen.log = log.lines;
    return seen;
  };
  const Seen plain = run(false), ahead = run(true);
  EXPECT_EQ(ahead.textures, plain.textures);
  ASSERT_EQ(ahead.sprites.size(), plain.sprites.size());
  for (size_t i = 0; i < plain.sprites.size(); ++i) {
    EXPECT_EQ(ahead.sprites[i].size, plain.sprites[i].size) << i;
    EXPECT_EQ(ahead.sprites[i].pivot, plain.sprites[i].pivot) << i;
    EXPECT_EQ(ahead.sprites[i].source, plain.sprites[i].source) << i;
  }
  ASSERT_EQ(ahead.frames.size(), 3u);
  ASSERT_EQ(plain.frames.size(), 3u);
  for (size_t i = 0; i < plain.frames.size(); ++i) EXPECT_TRUE(ahead.frames[i].rgba == plain.frames[i].rgba) << i;
  EXPECT_EQ(ahead.log, plain.log);
  EXPECT_EQ(plain.log.size(), 2u);

  // Asked ahead at one scale and taken after a resize: drawn at the new one.
  auto r = CreateHeadlessRenderer(80, 40);
  ASSERT_TRUE(r);
  ArtCache art(*r, kArt, 2.0f);
  art.Prefetch({"blocks", "pivoted"});
  art.SetScale(1.0f);
  const Sprite* s = art.Get("blocks");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->source, Rect(0, 0, 40, 20));
  // Dropped before it is taken: drawn when asked, as if never asked ahead.
  art.Prefetch({"viewbox_only"});
  art.DropPrefetched();
  const Sprite* box = art.Get("viewbox_only");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->source, Rect(0, 0, 30, 60));
  // And the cache may go while its workers still draw (destroyed with "pivoted" untaken).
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

// The identity of a file (a rewritten kept raster is a new file: it is written aside and renamed).
ino_t Inode(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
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

  // The next start reads it back: the same pixels, and the file is not written again.
  const ino_t first = Inode(file);
  EXPECT_TRUE(Near(shown(), {255, 0, 0, 255}));
  EXPECT_EQ(Inode(file), first) << "an intact kept raster was drawn and written again";
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // Kept pixels painted white by someone else are never shown: the sprite is drawn again and kept anew.
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t pixels = 80u * 40u * 4u;
  ASSERT_GT(bytes.size(), pixels);
  const std::string good = bytes;
  std::fill(bytes.end() - static_cast<std::ptrdiff_t>(pixels), bytes.end(), '\xff');
  WriteFile(file.string(), bytes);
  EXPECT_TRUE(Near(shown(), {255, 0, 0, 255}));
  {
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good) << "the bad entry was rebuilt";
  }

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

// Planted kept rasters: each is refused before anything is allocated from it (ReadKept false), so the
// sprite is drawn again and the entry rebuilt.
TEST(ArtCache, PlantedKeptRastersAreRefused) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(::testing::TempDir()) / "art-planted";
  fs::remove_all(root);
  fs::create_directories(root / "art");
  fs::copy_file(kArt + "/blocks.svg", root / "art" / "blocks.svg");
  const fs::path cacheDir = root / "cache";
  ArtCache::SetDiskCache(cacheDir.string());
  auto r = CreateHeadlessRenderer(80, 40);
  ASSERT_TRUE(r);
  { ArtCache(*r, (root / "art").string(), 2.0f).Get("blocks"); }
  ArtCache::SetDiskCache("");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(cacheDir)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  std::string good;
  {
    std::ifstream in(files[0], std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  const size_t svgBytes = fs::file_size(root / "art" / "blocks.svg");
  Vec2 size, pivot;
  Image img;
  ASSERT_TRUE(ArtCache::ReadKept(files[0].string(), 2.0f, svgBytes, size, pivot, img));
  EXPECT_EQ(img.width, 80);

  // Header: magic 8, width 4, height 4, sizeX 4, sizeY 4, pivotX 4, pivotY 4, svgBytes 8, pixel sum 8.
  auto with = [&](size_t at, auto v) {
    std::string b = good;
    std::memcpy(b.data() + at, &v, sizeof v);
    return b;
  };
  std::string white = good;
  std::fill(white.begin() + 48, white.end(), '\xff');
  struct Case {
    const char* what;
    std::string bytes;
    float scale = 2.0f;
  } cases[] = {
      {"rewritten pixels", white},
      {"16384 x 16384 on a short file", with(8, uint64_t{16384} | (uint64_t{16384} << 32))},
      {"a size other than the one asked for", with(8, uint32_t{81})},
      {"the right size for another scale", good, 1.0f},
      {"a sprite size past any sprite", with(16, 100000.0f)},
      {"a sprite size that is not a number", with(16, std::numeric_limits<float>::quiet_NaN())},
      {"a pivot outside [0,1]", with(24, 3.0f)},
      {"another SVG's length", with(32, uint64_t{svgBytes + 1})},
      {"a changed checksum", with(40, uint64_t{1})},
      {"cut short", good.substr(0, good.size() - 1)},
      {"one byte more", good + "x"},
      {"only a header", good.substr(0, 48)},
  };
  for (auto& c : cases) {
    WriteFile(files[0].string(), c.bytes);
    Image got;
    EXPECT_FALSE(ArtCache::ReadKept(files[0].string(), c.scale, svgBytes, size, pivot, got)) << c.what;
    EXPECT_TRUE(got.rgba.empty()) << c.what;
  }
  // And a link planted under the kept name is not read through.
  WriteFile((root / "elsewhere").string(), good);
  fs::remove(files[0]);
  fs::create_symlink(root / "elsewhere", files[0]);
  EXPECT_FALSE(ArtCache::ReadKept(files[0].string(), 2.0f, svgBytes, size, pivot, img));
  fs::remove_all(root);
}

// TextRenderer: colours of marked-up runs, wrapping and line breaks, alignment, outline, scale, caching
// and a missing font.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/TextRenderer.h"
#include "engine/render/RenderTestUtil.h"

using namespace engine;
using namespace render_test;

namespace {

// Tests build a TextRenderer over this font directory at scale 1.0 and read its results in three
// ways: sizes from Measure, pixels from RenderImage and cached sprites from Render.
// CountingRenderer is enough for nearly all of that, because RenderImage hands its pixels back in
// an Image; only the sprite drawing test goes through a real headless frame. At scale 1.0 a
// measured unit is one pixel, which lets measured widths serve as pixel columns.
const std::string kFonts = TextRenderer::kSystemFontDir;

// A renderer that only tracks which textures are alive (to see evictions and leaks).
class CountingRenderer final : public Renderer {
 public:
  // Ids created and not yet destroyed, so its size is the number of live textures. TextRenderer
  // destroys textures through its renderer, so the renderer has to be declared first and outlive
  // it.
  std::set<TextureId> live;
  int Width() const override { return 720; }
  int Height() const override { return 1280; }
  // The id is recorded before the counter steps, giving unique ids from 1 upwards. Size and pixels
  // are ignored.
  TextureId CreateTexture(int, int, const uint8_t*, int) override {
    live.insert(next_);
    return next_++;
  }
  void DestroyTexture(TextureId id) override { live.erase(id); }
  void BeginFrame(Color) override {}
  void Draw(const DrawQuad&) override {}
  void SetClip(const Rect&) override {}
  void ClearClip() override {}
  void EndFrame() override {}
  bool SaveScreenshot(const std::string&) override { return false; }

 private:
  TextureId next_ = 1;
};

// Pixel counts per colour; other takes the well-covered pixels that are neither red nor white.
struct Coverage {
  int red = 0, white = 0, other = 0;
};

// Classifies the well-covered pixels of columns [x0, x1) by colour.
Coverage Classify(const Image& img, int x0, int x1) {
  Coverage c;
  // Both column bounds are clamped to the image, so a caller may pass a range that reaches past an
  // edge.
  for (int y = 0; y < img.height; ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      Rgba p = PixelAt(img, x, y);
      // Thin antialiased edges are left out, so a count reflects the solid body of the glyphs.
      if (p.a < 200) continue;
      if (p.r > 230 && p.g < 30 && p.b < 30) ++c.red;
      else if (p.r > 230 && p.g > 230 && p.b > 230) ++c.white;
      else ++c.other;
    }
  return c;
}

// Columns [first, last] holding any visible pixel in rows [y0, y1).
std::pair<int, int> InkColumns(const Image& img, int y0, int y1) {
  // The range starts out empty, first beyond last. Rows without ink therefore return {width, -1},
  // which a caller detects by last < first.
  int first = img.width, last = -1;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = 0; x < img.width; ++x)
      if (PixelAt(img, x, y).a > 64) first = std::min(first, x), last = std::max(last, x);
  return {first, last};
}

// Leaves the remaining fields at their defaults; the tests count on the default text colour coming
// out white.
TextStyle Style(float size = 40, TextStyle::Align align = TextStyle::Left) {
  TextStyle s;
  s.size = size;
  s.align = align;
  return s;
}

}  // namespace

TEST(TextRenderer, ColourTagsColourTheirRun) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  TextStyle st = Style();
  Image img;
  ASSERT_TRUE(text.RenderImage("<color=#FF0000>HHH</color>HHH", st, img));
  // The red run holds the same letters as the measured string, so its width is the column where
  // the white run begins. Columns split - 1 and split are left out of both ranges, as edges of the
  // two runs may meet there: with a split of 90, left ends at column 88 and right starts at 91.
  int split = static_cast<int>(text.Measure("HHH", st).x);
  Coverage left = Classify(img, 0, split - 1), right = Classify(img, split + 1, img.width);
  EXPECT_GT(left.red, 100);
  EXPECT_EQ(left.white, 0);
  EXPECT_GT(right.white, 100);
  EXPECT_EQ(right.red, 0);
  // Glyph edges are antialiased in alpha, never darkened towards black.
  for (int y = 0; y < img.height; ++y)
    for (int x = split + 1; x < img.width; ++x) {
      Rgba p = PixelAt(img, x, y);
      if (p.a > 0) {
        // Colour is compared at the pixel's own alpha, which demands straight alpha: a
        // half-covered edge has to be (255, 255, 255, 128), not (128, 128, 128, 128).
        ASSERT_TRUE(Near(p, {255, 255, 255, p.a}, 1)) << x << "," << y;
      }
    }
}

TEST(TextRenderer, RenderedSpriteDrawsInItsColours) {
  auto r = CreateHeadlessRenderer(200, 80);
  ASSERT_TRUE(r);
  TextRenderer text(*r, kFonts, 1.0f);
  const Sprite* s = text.Render("<color=#FF0000>HH</color>", Style(48, TextStyle::Center));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->pivot, Vec2(0.5f, 0.5f));
  r->BeginFrame(Color::Black());
  // The quad takes size and pivot from the sprite. With the pivot in its middle the text is
  // centred on (100, 40), the middle of the 200x80 frame, and the corner sampled below stays
  // background.
  DrawQuad q;
  q.sprite = s;
  q.size = s->size;
  q.pivot = s->pivot;
  q.xf = ToScreen({100, 40});
  r->Draw(q);
  r->EndFrame();
  Image frame = ReadFrame(*r);
  Coverage c = Classify(frame, 0, 200);
  EXPECT_GT(c.red, 100);
  EXPECT_EQ(c.white, 0);
  EXPECT_TRUE(Near(PixelAt(frame, 5, 5), {0, 0, 0, 255}));
}

TEST(TextRenderer, LineBreaksAndWrappingAddLines) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  TextStyle st = Style(30);
  // Subtracting the one-line height from the two-line height leaves the line pitch, which the loop
  // below uses to turn a height into a line count.
  float h1 = text.Measure("Ag", st).y, step = text.Measure("Ag\nAg", st).y - h1;
  // These guards also keep the later division by step away from zero, which is what a missing font
  // would give, since Measure then returns (0, 0).
  ASSERT_GT(h1, 20);
  ASSERT_GT(step, 20);
  // Expected widths are built from measured ones, so no font metrics are written into the cases.
  // The one unit added to a limit keeps rounding from forcing an extra break.
  float oneTwo = text.Measure("one two", st).x, one = text.Measure("one", st).x, two = text.Measure("two", st).x;
  struct Case {
    const char* name;
    const char* text;
    float maxWidth;
    // Zero stands for a count that is not fixed in advance; at least three lines are then
    // required.
    int lines;
    float width;  // expected sprite width; 0: just not wider than maxWidth
  };
  // In "wraps after two words" the first line is "one two" and the second "three", so the wider
  // first line sets the width. A maxWidth of 0 turns wrapping off.
  const Case cases[] = {
      {"no wrap", "one two three", 0, 1, 0},
      {"wide enough", "one two", oneTwo + 1, 1, oneTwo},
      {"wraps at the space, which is dropped", "one two", one + 1, 2, std::max(one, two)},
      {"wraps after two words", "one two three", oneTwo + 1, 2, oneTwo},
      {"explicit breaks", "one\ntwo\nthree", 0, 3, 0},
      {"blank line kept", "one\n\ntwo", 0, 3, std::max(one, two)},
      {"long word broken between letters", "Supercalifragilistic", 60, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.maxWidth = c.maxWidth;
    Vec2 m = text.Measure(c.text, st);
    // With h1 = 36 and step = 35, a height of 106 gives 70 / 35 + 1 = 3 lines. Rounding absorbs
    // small float errors.
    int lines = static_cast<int>(std::lround((m.y - h1) / step)) + 1;
    if (c.lines > 0) {
      EXPECT_EQ(lines, c.lines);
    } else {
      EXPECT_GE(lines, 3);
    }
    if (c.width > 0) {
      EXPECT_FLOAT_EQ(m.x, c.width);
    }
    if (c.maxWidth > 0) {
      EXPECT_LE(m.x, c.maxWidth);
    }
    const Sprite* s = text.Render(c.text, st);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size, m) << "Measure predicts Render's size";
  }
  // The last case left its limit of 60 in the shared style; the natural width needs it cleared.
  // Half that width then forces at least one break.
  st.maxWidth = 0;
  Vec2 unwrapped = text.Measure("one two three four", st);
  st.maxWidth = unwrapped.x / 2;
  EXPECT_GT(text.Measure("one two three four", st).y, unwrapped.y) << "wrapping makes it taller";
}

TEST(TextRenderer, MalformedTagsAreDrawnAsWritten) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  TextStyle st = Style(30);
  float x = text.Measure("x", st).x;
  EXPECT_FLOAT_EQ(text.Measure("<color=#FF0000>x</color>", st).x, x) << "a good tag takes no room";
  float literal = text.Measure("<color=#FF00>x</color>", st).x;
  // The same characters are measured in two pieces. Layout at the join can shift the sum a little,
  // hence the tolerance of 2.
  float parts = text.Measure("<color=#FF00>x", st).x + text.Measure("</color>", st).x;
  EXPECT_NEAR(literal, parts, 2.0f);
  // The string has 22 characters, so a width beyond eight x's shows that the tags were laid out as
  // text.
  EXPECT_GT(literal, 8 * x);
  Image img;
  ASSERT_TRUE(text.RenderImage("<color=#FF00>x</color>", st, img));
  Coverage c = Classify(img, 0, img.width);
  EXPECT_EQ(c.red, 0);
  EXPECT_GT(c.white, 100);
}

TEST(TextRenderer, AlignmentPlacesShortLinesAndThePivot) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  struct Case {
    TextStyle::Align align;
    float pivotX;
  };
  for (Case c : {Case{TextStyle::Left, 0.0f}, Case{TextStyle::Center, 0.5f}, Case{TextStyle::Right, 1.0f}}) {
    SCOPED_TRACE(c.pivotX);
    TextStyle st = Style(30, c.align);
    Image img;
    ASSERT_TRUE(text.RenderImage("WWWWWWWW\nI", st, img));
    // Starting 4 rows below the middle keeps the ink of the wide first line out of the range.
    auto [first, last] = InkColumns(img, img.height / 2 + 4, img.height);  // the short second line
    ASSERT_GE(last, first);
    float mid = (first + last) / 2.0f;
    // The centre of the ink is taken as a fraction of the width. A left-aligned "I" is not at 0
    // but half its own width in: centred on column 5 of 240 it gives about 0.02.
    EXPECT_NEAR(mid / img.width, c.pivotX == 0 ? 0.02f : c.pivotX == 1 ? 0.98f : 0.5f, 0.04f);
    EXPECT_EQ(text.Render("WWWWWWWW\nI", st)->pivot, Vec2(c.pivotX, 0.5f));
  }
}

TEST(TextRenderer, OutlineSurroundsTheGlyphs) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  TextStyle st = Style(40);
  Image plain, outlined;
  ASSERT_TRUE(text.RenderImage("O", st, plain));
  st.outline = Color::Black();
  st.outlineWidth = 3;
  ASSERT_TRUE(text.RenderImage("O", st, outlined));
  // A 3 pixel outline on each of two opposite sides adds 6 to both dimensions.
  EXPECT_EQ(outlined.width, plain.width + 6);
  EXPECT_EQ(outlined.height, plain.height + 6);
  int dark = 0, light = 0;
  for (int y = 0; y < outlined.height; ++y)
    for (int x = 0; x < outlined.width; ++x) {
      Rgba p = PixelAt(outlined, x, y);
      if (p.a > 240 && p.r < 20) ++dark;
      if (p.a > 240 && p.r > 235) ++light;
    }
  EXPECT_GT(dark, 100);
  EXPECT_GT(light, 100);
  // The fill sits centred in its outline: the white ring's middle row keeps dark on both sides.
  int row = outlined.height / 2, firstDark = -1, firstLight = -1;
  // The scan stops at the first fill pixel, so firstDark is set only if outline comes before it. A
  // fill touching the left edge leaves firstDark at -1 and fails below.
  for (int x = 0; x < outlined.width && firstLight < 0; ++x) {
    Rgba p = PixelAt(outlined, x, row);
    if (p.a > 240 && p.r < 20 && firstDark < 0) firstDark = x;
    if (p.a > 240 && p.r > 235) firstLight = x;
  }
  EXPECT_GE(firstDark, 0);
  EXPECT_GT(firstLight, firstDark);
}

TEST(TextRenderer, SizeIsInReferenceUnitsAtAnyScale) {
  CountingRenderer r;
  TextRenderer text(r, kFonts, 1.0f);
  TextStyle st = Style(40);
  const Sprite* s1 = text.Render("Score 1234", st);
  ASSERT_NE(s1, nullptr);
  // Values are copied out because SetScale empties the cache, after which s1 must not be read.
  Vec2 size1 = s1->size;
  float px1 = s1->source.w;
  text.SetScale(2.0f);
  EXPECT_EQ(text.CachedCount(), 0u);
  const Sprite* s2 = text.Render("Score 1234", st);
  ASSERT_NE(s2, nullptr);
  EXPECT_NEAR(s2->size.x, size1.x, size1.x * 0.05f);
  EXPECT_NEAR(s2->size.y, size1.y, size1.y * 0.05f);
  // Sprite size stays in reference units while source counts texture pixels: 200 pixels at scale 1
  // become about 400 at scale 2, within 20 for rounding.
  EXPECT_NEAR(s2->source.w, 2 * px1, px1 * 0.1f);
  TextStyle bold = st;
  bold.bold = true;
  EXPECT_GT(text.Measure("Score 1234", bold).x, text.Measure("Score 1234", st).x);
  EXPECT_EQ(text.Render("", st), nullptr);
  EXPECT_EQ(text.Measure("", st), Vec2(0, 0));
}

TEST(TextRenderer, CacheReusesAndEvictsLeastRecentlyUsed) {
  CountingRenderer r;
  {
    // The last argument caps the cache at three sprites. The inner block destroys the text
    // renderer before the final check that no texture is left.
    TextRenderer text(r, kFonts, 1.0f, 3);
    TextStyle st = Style(20);
    const Sprite* a = text.Render("a", st);
    EXPECT_EQ(text.Render("a", st), a);
    EXPECT_EQ(r.live.size(), 1u);
    TextStyle red = st;
    red.color = {1, 0, 0, 1};
    EXPECT_NE(text.Render("a", red), a) << "style is part of the key";
    // The cache is now full, oldest first: "a", red "a", "b". Touching "a" makes it red "a", "b",
    // "a", and adding "c" leaves "b", "a", "c".
    text.Render("b", st);
    text.Render("a", st);  // touch: "a" is now the most recent
    text.Render("c", st);  // evicts the red "a", the least recent
    EXPECT_EQ(text.CachedCount(), 3u);
    EXPECT_EQ(r.live.size(), 3u) << "evicted textures are destroyed";
    EXPECT_EQ(text.Render("a", st), a) << "recently used survives";
    EXPECT_TRUE(r.live.count(a->texture));
  }
  EXPECT_TRUE(r.live.empty()) << "no texture outlives the text renderer";
}

TEST(TextRenderer, MissingFontLogsOnceAndDrawsNothing) {
  CountingRenderer r;
  // Capturing starts before the text renderer exists, so a message from its constructor would be
  // counted as well as one from a draw.
  LogCapture log;
  TextRenderer text(r, ::testing::TempDir() + "no_fonts_here", 1.0f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(text.Render("hello", Style()), nullptr);
  EXPECT_EQ(text.Measure("hello", Style()), Vec2(0, 0));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.Count("no_fonts_here/DejaVuSans.ttf"), 1);
  EXPECT_TRUE(r.live.empty());
}

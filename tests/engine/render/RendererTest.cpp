// The headless, window and null renderers: where quads land, fills, clipping, blending, determinism and
// screenshots. Pixels are read back from the finished frame.
#include <cairo.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/RenderTestUtil.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr Rgba kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// A 4x4 texture whose 2x2 quadrants are red (top-left), green (top-right), blue (bottom-left) and white.
TextureId MakeQuadrantTexture(Renderer& r) {
  uint8_t px[4 * 4 * 4];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      Rgba c = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
      uint8_t* p = px + (y * 4 + x) * 4;
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  return r.CreateTexture(4, 4, px, 16);
}

DrawQuad Solid(Vec2 center, Vec2 size, Color c) {
  DrawQuad q;
  q.xf = ToScreen(center);
  q.size = size;
  q.tint = c;
  return q;
}

// Draws a few tinted, rotated, scaled and filled quads: the scene used for determinism and screenshots.
void DrawScene(Renderer& r, const Sprite& s) {
  r.BeginFrame({0.1f, 0.2f, 0.3f, 1});
  for (int i = 0; i < 12; ++i) {
    DrawQuad q;
    q.sprite = &s;
    q.xf = ToScreen({20.0f + i * 9.5f, 30.0f + i * 7.0f}, i * 33.0f, {1.0f + i * 0.1f, 0.7f});
    q.size = {24, 24};
    q.tint = {1, 1 - i * 0.05f, 1, 0.6f + i * 0.03f};
    if (i % 3 == 1) q.fill = FillMethod::Radial360, q.fillAmount = 0.1f * i;
    r.Draw(q);
  }
  r.Draw(Solid({64, 100}, {50, 8}, {1, 0.5f, 0, 0.8f}));
  r.EndFrame();
}

}  // namespace

TEST(RenderHeadless, SolidQuadLandsOnItsRectWithYUp) {
  auto r = CreateHeadlessRenderer(64, 64);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Width(), 64);
  EXPECT_EQ(r->Height(), 64);
  r->BeginFrame(Color::Black());
  // Pivot at the bottom-left: with y up the quad grows rightwards and upwards on screen from (10, 40).
  DrawQuad q = Solid({10, 40}, {20, 10}, {1, 0, 0, 1});
  q.pivot = {0, 0};
  r->Draw(q);
  r->EndFrame();
  Image img = ReadFrame(*r);
  EXPECT_TRUE(Near(PixelAt(img, 11, 31), kRed));  // just inside the top-left corner
  EXPECT_TRUE(Near(PixelAt(img, 28, 39), kRed));  // just inside the bottom-right corner
  EXPECT_TRUE(Near(PixelAt(img, 20, 42), kBlack)); // below the pivot: nothing (y was flipped)
  EXPECT_TRUE(Near(PixelAt(img, 20, 28), kBlack)); // above the top edge
  EXPECT_TRUE(Near(PixelAt(img, 32, 35), kBlack)); // right of the right edge
  EXPECT_TRUE(Near(PixelAt(img, 8, 35), kBlack));  // left of the pivot
}

TEST(RenderHeadless, SpriteOrientationFollowsRotationAndScale) {
  struct Case {
    const char* name;
    float deg;
    Vec2 scale;
    Rgba topLeft, topRight, bottomLeft, bottomRight;  // screen quadrants of the drawn quad
  };
  const Case cases[] = {
      {"upright", 0, {1, 1}, kRed, kGreen, kBlue, kWhite},
      {"quarter turn counter-clockwise", 90, {1, 1}, kGreen, kWhite, kRed, kBlue},
      {"half turn", 180, {1, 1}, kWhite, kBlue, kGreen, kRed},
      {"quarter turn clockwise", -90, {1, 1}, kBlue, kRed, kWhite, kGreen},
      {"mirrored in x", 0, {-1, 1}, kGreen, kRed, kWhite, kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = CreateHeadlessRenderer(64, 64);
    ASSERT_TRUE(r);
    Sprite s;
    s.texture = MakeQuadrantTexture(*r);
    ASSERT_NE(s.texture, 0u);
    r->BeginFrame(Color::Black());
    DrawQuad q;
    q.sprite = &s;
    q.xf = ToScreen({32, 32}, c.deg, c.scale);
    q.size = {40, 40};
    r->Draw(q);
    r->EndFrame();
    Image img = ReadFrame(*r);
    EXPECT_TRUE(Near(PixelAt(img, 22, 22), c.topLeft));
    EXPECT_TRUE(Near(PixelAt(img, 42, 22), c.topRight));
    EXPECT_TRUE(Near(PixelAt(img, 22, 42), c.bottomLeft));
    EXPECT_TRUE(Near(PixelAt(img, 42, 42), c.bottomRight));
    EXPECT_TRUE(Near(PixelAt(img, 8, 32), kBlack));  // outside the 40x40 square
    EXPECT_TRUE(Near(PixelAt(img, 32, 56), kBlack));
  }
}

TEST(RenderHeadless, NonUniformScaleAndRotationMakeTheRightParallelogram) {
  auto r = CreateHeadlessRenderer(64, 64);
  ASSERT_TRUE(r);
  r->BeginFrame(Color::Black());
  // 40 x 4 bar, turned 90 degrees: it must stand upright, 4 wide and 40 tall.
  DrawQuad q = Solid({32, 32}, {10, 4}, {1, 1, 1, 1});
  q.xf = ToScreen({32, 32}, 90, {4, 1});
  r->Draw(q);
  r->EndFrame();
  Image img = ReadFrame(*r);
  EXPECT_TRUE(Near(PixelAt(img, 32, 14), kWhite));
  EXPECT_TRUE(Near(PixelAt(img, 32, 49), kWhite));
  EXPECT_TRUE(Near(PixelAt(img, 32, 54), kBlack));
  EXPECT_TRUE(Near(PixelAt(img, 37, 32), kBlack));
  EXPECT_TRUE(Near(PixelAt(img, 27, 32), kBlack));
}

TEST(RenderFill, CoversTheRightPart) {
  struct Case {
    const char* name;
    FillMethod fill;
    float amount;
    int origin;
    bool clockwise;
    bool tl, tr, bl, br;  // which screen quadrants are covered
  };
  using F = FillMethod;
  const Case cases[] = {
      {"horizontal half from the left", F::Horizontal, 0.5f, 0, true, 1, 0, 1, 0},
      {"horizontal half from the right", F::Horizontal, 0.5f, 1, true, 0, 1, 0, 1},
      {"vertical half from the bottom", F::Vertical, 0.5f, 0, true, 0, 0, 1, 1},
      {"vertical half from the top", F::Vertical, 0.5f, 1, true, 1, 1, 0, 0},
      {"radial quarter from the bottom, clockwise", F::Radial360, 0.25f, 0, true, 0, 0, 1, 0},
      {"radial quarter from the bottom, counter-clockwise", F::Radial360, 0.25f, 0, false, 0, 0, 0, 1},
      {"radial quarter from the top, clockwise", F::Radial360, 0.25f, 2, true, 0, 1, 0, 0},
      {"radial half from the left, clockwise", F::Radial360, 0.5f, 3, true, 1, 1, 0, 0},
      {"radial three quarters from the right, clockwise", F::Radial360, 0.75f, 1, true, 1, 0, 1, 1},
      {"empty fill", F::Radial360, 0.0f, 0, true, 0, 0, 0, 0},
      {"amount below zero clamps to empty", F::Horizontal, -0.5f, 0, true, 0, 0, 0, 0},
      {"amount above one clamps to full", F::Vertical, 1.5f, 0, true, 1, 1, 1, 1},
      {"no fill ignores the amount", F::None, 0.0f, 0, true, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = CreateHeadlessRenderer(64, 64);
    ASSERT_TRUE(r);
    r->BeginFrame(Color::Black());
    DrawQuad q = Solid({32, 32}, {40, 40}, {0, 1, 0, 1});
    q.fill = c.fill;
    q.fillAmount = c.amount;
    q.fillOrigin = c.origin;
    q.fillClockwise = c.clockwise;
    r->Draw(q);
    r->EndFrame();
    Image img = ReadFrame(*r);
    // Sample each quadrant in the middle of its area, away from the fill's edges.
    EXPECT_TRUE(Near(PixelAt(img, 20, 20), c.tl ? kGreen : kBlack)) << "top-left";
    EXPECT_TRUE(Near(PixelAt(img, 43, 20), c.tr ? kGreen : kBlack)) << "top-right";
    EXPECT_TRUE(Near(PixelAt(img, 20, 43), c.bl ? kGreen : kBlack)) << "bottom-left";
    EXPECT_TRUE(Near(PixelAt(img, 43, 43), c.br ? kGreen : kBlack)) << "bottom-right";
  }
}

TEST(RenderFill, CropsTheTextureWithTheQuad) {
  // A partial fill shows part of the image, not the whole image squeezed, also when the quad is turned.
  struct Case {
    const char* name;
    FillMethod fill;
    int origin;
    float deg;
    Rgba topLeft, topRight, bottomLeft, bottomRight;  // screen quadrants of the 40x40 square
  };
  using F = FillMethod;
  const Rgba K = kBlack;
  const Case cases[] = {
      {"left half", F::Horizontal, 0, 0, kRed, K, kBlue, K},
      {"right half", F::Horizontal, 1, 0, K, kGreen, K, kWhite},
      {"bottom half", F::Vertical, 0, 0, K, K, kBlue, kWhite},
      {"top half", F::Vertical, 1, 0, kRed, kGreen, K, K},
      {"left half, turned a quarter counter-clockwise", F::Horizontal, 0, 90, K, K, kRed, kBlue},
      {"top half, turned half way", F::Vertical, 1, 180, K, K, kGreen, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = CreateHeadlessRenderer(64, 64);
    ASSERT_TRUE(r);
    Sprite s;
    s.texture = MakeQuadrantTexture(*r);
    r->BeginFrame(Color::Black());
    DrawQuad q;
    q.sprite = &s;
    q.xf = ToScreen({32, 32}, c.deg);
    q.size = {40, 40};
    q.fill = c.fill;
    q.fillOrigin = c.origin;
    q.fillAmount = 0.5f;
    r->Draw(q);
    r->EndFrame();
    Image img = ReadFrame(*r);
    EXPECT_TRUE(Near(PixelAt(img, 17, 17), c.topLeft));
    EXPECT_TRUE(Near(PixelAt(img, 46, 17), c.topRight));
    EXPECT_TRUE(Near(PixelAt(img, 17, 46), c.bottomLeft));
    EXPECT_TRUE(Near(PixelAt(img, 46, 46), c.bottomRight));
  }
}

TEST(RenderHeadless, TurnedSpritesSampleTheWholeTextureSmoothly) {
  // Two texels, black then white, stretched over a bar turned 30 degrees: the bar must run from black to
  // white through grey along its length (linear filtering, every texel reached).
  auto r = CreateHeadlessRenderer(100, 100);
  ASSERT_TRUE(r);
  const uint8_t px[8] = {0, 0, 0, 255, 255, 255, 255, 255};
  Sprite s;
  s.texture = r->CreateTexture(2, 1, px, 8);
  r->BeginFrame({1, 0, 0, 1});
  DrawQuad q;
  q.sprite = &s;
  q.size = {80, 20};
  q.xf = ToScreen({50, 50}, 30);
  r->Draw(q);
  r->EndFrame();
  Image img = ReadFrame(*r);
  auto along = [&](float k) {  // the pixel k of the way along the bar's axis
    Vec2 p = q.xf.Apply({(k - 0.5f) * 80, 0});
    return PixelAt(img, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  EXPECT_TRUE(Near(along(0.1f), kBlack, 8));
  EXPECT_TRUE(Near(along(0.5f), {128, 128, 128, 255}, 16));
  EXPECT_TRUE(Near(along(0.9f), kWhite, 8));
  EXPECT_LT(along(0.3f).g, along(0.7f).g);
}

TEST(RenderHeadless, OpaqueImagesBlendWhenFadedTurnedOrFollowedByGeometry) {
  // Opaque images copied upright at full alpha skip blending; every other way of drawing them blends.
  auto r = CreateHeadlessRenderer(100, 100);
  ASSERT_TRUE(r);
  std::vector<uint8_t> green(16 * 16 * 4);
  for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
  Sprite s;
  s.texture = r->CreateTexture(16, 16, green.data(), 16 * 4);
  auto image = [&](Vec2 at, float deg, float alpha, Vec2 scale = {1, 1}) {
    DrawQuad q;
    q.sprite = &s;
    q.size = {16, 16};
    q.xf = ToScreen(at, deg, scale);
    q.tint = {1, 1, 1, alpha};
    r->Draw(q);
  };
  r->BeginFrame({1, 0, 0, 1});
  image({20, 20}, 0, 1);                 // plain copy
  image({60, 20}, 0, 0.5f);              // faded: half green over red
  image({20, 60}, 45, 1);                // turned: the red around the diamond stays
  image({60, 60}, 0, 1, {2, 2});         // upright and scaled: covers its whole square
  DrawQuad fan;                          // then the same texture through geometry, faded
  fan.sprite = &s;
  fan.size = {16, 16};
  fan.xf = ToScreen({85, 85});
  fan.tint = {1, 1, 1, 0.5f};
  fan.fill = FillMethod::Radial360;
  fan.fillAmount = 1;
  r->Draw(fan);
  r->EndFrame();
  Image img = ReadFrame(*r);
  EXPECT_TRUE(Near(PixelAt(img, 20, 20), kGreen));
  EXPECT_TRUE(Near(PixelAt(img, 60, 20), {128, 128, 0, 255}, 8));
  EXPECT_TRUE(Near(PixelAt(img, 20, 60), kGreen));
  EXPECT_TRUE(Near(PixelAt(img, 20 + 10, 60 - 10), kRed)) << "a turned image's corners are not painted";
  EXPECT_TRUE(Near(PixelAt(img, 60 - 15, 60 - 15), kGreen));
  EXPECT_TRUE(Near(PixelAt(img, 85, 85), {128, 128, 0, 255}, 8)) << "geometry after a plain copy still blends";
}

TEST(RenderHeadless, TintAlphaBlendsAndClipRestricts) {
  auto r = CreateHeadlessRenderer(64, 64);
  ASSERT_TRUE(r);
  const uint8_t white[4] = {255, 255, 255, 255};
  Sprite s;
  s.texture = r->CreateTexture(1, 1, white, 4);
  r->BeginFrame(Color{0, 0, 1, 1});
  r->Draw(Solid({16, 16}, {20, 20}, {1, 0, 0, 0.5f}));  // half red over blue
  DrawQuad tinted;
  tinted.sprite = &s;
  tinted.size = {16, 16};
  tinted.xf = ToScreen({48, 16}, 30);
  tinted.tint = {0, 1, 0, 0.5f};  // a turned sprite, half green over blue
  r->Draw(tinted);
  r->SetClip({32, 24, 32, 40});
  r->Draw(Solid({32, 32}, {60, 10}, {0, 1, 0, 1}));  // only its right half survives the clip
  DrawQuad clipped = tinted;
  clipped.xf = ToScreen({32, 48}, 45);
  clipped.tint = Color::White();
  r->Draw(clipped);  // a turned sprite across the clip's left edge
  r->ClearClip();
  r->Draw(Solid({32, 60}, {60, 4}, {1, 1, 1, 1}));  // unclipped again
  r->EndFrame();
  Image img = ReadFrame(*r);
  EXPECT_TRUE(Near(PixelAt(img, 16, 16), {128, 0, 127, 255}, 3));
  EXPECT_TRUE(Near(PixelAt(img, 48, 16), {0, 128, 127, 255}, 3));
  EXPECT_TRUE(Near(PixelAt(img, 28, 32), kBlue));
  EXPECT_TRUE(Near(PixelAt(img, 40, 32), kGreen));
  EXPECT_TRUE(Near(PixelAt(img, 29, 48), kBlue));
  EXPECT_TRUE(Near(PixelAt(img, 35, 48), kWhite));
  EXPECT_TRUE(Near(PixelAt(img, 10, 60), kWhite));
  EXPECT_TRUE(Near(PixelAt(img, 50, 60), kWhite));
}

TEST(RenderHeadless, IdenticalRunsAreByteIdentical) {
  Image frames[2];
  for (Image& f : frames) {
    auto r = CreateHeadlessRenderer(128, 128);
    ASSERT_TRUE(r);
    Sprite s;
    s.texture = MakeQuadrantTexture(*r);
    DrawScene(*r, s);
    f = ReadFrame(*r);
  }
  ASSERT_EQ(frames[0].rgba.size(), 128u * 128u * 4u);
  EXPECT_TRUE(frames[0].rgba == frames[1].rgba);
  // The scene really drew something: not every pixel is the clear colour.
  int drawn = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) drawn += !Near(PixelAt(frames[0], x, y), {26, 51, 77, 255}, 1);
  EXPECT_GT(drawn, 1000);
}

TEST(RenderHeadless, ScreenshotIsAPngOfTheLastFrame) {
  auto r = CreateHeadlessRenderer(96, 80);
  ASSERT_TRUE(r);
  Sprite s;
  s.texture = MakeQuadrantTexture(*r);
  DrawScene(*r, s);
  Image frame = ReadFrame(*r);
  std::string path = ::testing::TempDir() + "render_screenshot_test.png";
  std::remove(path.c_str());
  ASSERT_TRUE(r->SaveScreenshot(path));

  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(png), 96);
  ASSERT_EQ(cairo_image_surface_get_height(png), 80);
  // The frame is opaque, so cairo's premultiplied words hold the plain colour.
  const uint8_t* data = cairo_image_surface_get_data(png);
  int stride = cairo_image_surface_get_stride(png), mismatches = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
      Rgba got{int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255), int(p >> 24)};
      mismatches += !Near(got, PixelAt(frame, x, y), 0);
    }
  cairo_surface_destroy(png);
  EXPECT_EQ(mismatches, 0);
  std::remove(path.c_str());

  LogCapture log;
  EXPECT_FALSE(r->SaveScreenshot(::testing::TempDir() + "no/such/dir/shot.png"));
  EXPECT_EQ(log.Count("shot.png"), 1);
}

TEST(RenderWindow, DrawsOffscreenAndReadsBackTheFinishedFrame) {
  // The dummy video driver gives a window with a software framebuffer: enough to run the window path.
  auto r = CreateWindowRenderer("render test", 48, 64, false);
  if (!r) GTEST_SKIP() << "no window available with the dummy video driver";
  ASSERT_EQ(r->Width(), 48);
  ASSERT_EQ(r->Height(), 64);
  auto* sdl = AsSdl(*r);
  ASSERT_TRUE(sdl && sdl->Window() && sdl->SdlHandle());
  r->BeginFrame(Color::Black());
  r->Draw(Solid({24, 16}, {48, 32}, {1, 0, 0, 1}));  // top half red
  r->EndFrame();
  Image img = ReadFrame(*r);
  ASSERT_EQ(img.width, 48);
  EXPECT_TRUE(Near(PixelAt(img, 24, 8), kRed));
  EXPECT_TRUE(Near(PixelAt(img, 24, 50), kBlack));
}

TEST(RenderWindow, SoftwareWindowShowsEveryFrameAndPartialFramesChangeOnlyTheirRectangle) {
  auto r = CreateWindowRenderer("render test", 48, 64, false);
  if (!r) GTEST_SKIP() << "no window available with the dummy video driver";
  SDL_Window* window = AsSdl(*r)->Window();
  if (SDL_GetRenderer(window)) GTEST_SKIP() << "a GPU renderer presents whole frames";
  SDL_Surface* ws = SDL_GetWindowSurface(window);
  ASSERT_TRUE(ws);
  // What the window shows, as straight RGBA, next to the renderer's finished frame.
  auto shown = [&](int x, int y) {
    Uint32 p = 0;
    std::memcpy(&p, static_cast<const uint8_t*>(ws->pixels) + y * ws->pitch + x * ws->format->BytesPerPixel,
                ws->format->BytesPerPixel);
    Rgba c{0, 0, 0, 255};
    Uint8 cr, cg, cb;
    SDL_GetRGB(p, ws->format, &cr, &cg, &cb);
    c.r = cr, c.g = cg, c.b = cb;
    return c;
  };
  r->BeginFrame(Color::Black());
  r->Draw(Solid({24, 16}, {48, 32}, {1, 0, 0, 1}));  // top half red
  r->EndFrame();
  EXPECT_TRUE(Near(shown(24, 8), kRed));
  EXPECT_TRUE(Near(shown(24, 50), kBlack));

  // Scribble on the window outside the next dirty rectangle: a partial frame must not repaint it.
  std::memset(static_cast<uint8_t*>(ws->pixels) + 60 * ws->pitch, 0xff, ws->pitch);  // row 60 white
  ASSERT_TRUE(r->KeepsLastFrame());
  r->BeginPartialFrame(Color::Black(), Rect{8, 40, 16, 12});     // pixels x 8..23, y 40..51
  r->Draw(Solid({24, 32}, {48, 64}, {0, 0, 1, 1}));              // asks to paint everything blue
  r->EndFrame();
  Image img = ReadFrame(*r);
  for (auto [x, y] : {std::pair{10, 42}, {20, 50}}) {
    EXPECT_TRUE(Near(shown(x, y), kBlue)) << x << "," << y;
    EXPECT_TRUE(Near(PixelAt(img, x, y), kBlue)) << x << "," << y;
  }
  EXPECT_TRUE(Near(shown(30, 42), kBlack));  // outside the rectangle: last frame's pixels
  EXPECT_TRUE(Near(shown(24, 8), kRed));
  EXPECT_TRUE(Near(shown(24, 60), kWhite));  // the scribble stays: that row was not sent again
  EXPECT_TRUE(Near(PixelAt(img, 24, 60), kBlack));
}

TEST(RenderNull, HandsOutIdsAndDrawsNothing) {
  auto r = CreateNullRenderer(720, 1280);
  EXPECT_TRUE(r->IsNull());
  EXPECT_EQ(r->Width(), 720);
  EXPECT_EQ(r->Height(), 1280);
  TextureId a = r->CreateTexture(8, 8, nullptr, 0), b = r->CreateTexture(8, 8, nullptr, 0);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(AsSdl(*r), nullptr);
  LogCapture log;
  EXPECT_FALSE(r->SaveScreenshot("x.png"));
  EXPECT_EQ(log.Count("x.png"), 1);
}

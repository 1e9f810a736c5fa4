// The render pass, read back from headless frames: world sprites by sorting order and tree order under
// the camera, art with pivots and flips, canvases in their order, image fills, text markup, canvas
// group opacity, scroll view clipping, letterboxing, and the null renderer doing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/scene/UIImage.h"
#include "engine/ui/ScrollView.h"
#include "engine/scene/SceneTestKit.h"

using namespace scene_test;

namespace {

// Tests build a scene from JSON, call Frame to step and draw it, and compare sampled pixels with
// these colours. At takes canvas units from the centre with y up, while Px takes output pixels
// from the top left. The canvas is 720x1280 on a 360x640 output, so one pixel covers two units.
constexpr Rgba kBg{20, 30, 40, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

json CameraNode(json cam = json::object(), Vec2 pos = {0, 0}) {
  cam["type"] = "Camera";
  // The default is kBg in hex: 0x14, 0x1E, 0x28 are 20, 30, 40. Change both together, or the
  // background checks fail.
  if (!cam.contains("backgroundColor")) cam["backgroundColor"] = "#141E28";
  return {{"name", "Main Camera"}, {"tag", "MainCamera"}, {"transform", {{"pos", {pos.x, pos.y}}}}, {"components", {cam}}};
}

// A solid world square (no art) of `size` units in `color`.
json Square(const std::string& name, Vec2 pos, const char* color, int order = 0, float size = 200) {
  return {{"name", name},
          {"transform", {{"pos", {pos.x, pos.y}}}},
          {"components", {{{"type", "SpriteRenderer"}, {"color", color}, {"size", {size, size}}, {"sortingOrder", order}}}}};
}

class SceneRenderPass : public DrawWorld {};

}  // namespace

TEST_F(SceneRenderPass, WorldSpritesDrawBySortingOrderThenTreeOrder) {
  Build({{"name", "World"}, {"children", {CameraNode(), Square("R", {0, 0}, "#FF0000", 2), Square("G", {0, 0}, "#00FF00", 0),
                                           Square("B", {0, 0}, "#0000FF", 1)}}});
  struct Case {
    int r, g, b;
    Rgba top;
  };
  // The tree order is R, G, B throughout, so a tie goes to B. Orders are written straight into the
  // components without a rebuild, so drawing has to use the current values on each frame.
  const Case cases[] = {
      {2, 0, 1, kRed},    // highest order wins though it is first in the tree
      {-1, 0, 1, kBlue},  // a changed order is drawn at once
      {0, 0, 0, kBlue},   // equal orders: the last in the tree is on top
      {0, 5, 0, kGreen},
      {3, 5, 4, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
    Get<SpriteRenderer>("World/R")->sortingOrder = c.r;
    Get<SpriteRenderer>("World/G")->sortingOrder = c.g;
    Get<SpriteRenderer>("World/B")->sortingOrder = c.b;
    Image f = Frame();
    EXPECT_TRUE(Near(At(f, {0, 0}), c.top));
    // The squares reach 100 units from the centre, so 300 up is clear of them.
    EXPECT_TRUE(Near(At(f, {0, 300}), kBg)) << "the camera's background around them";
  }
  // The last case left G on top with 5, then B with 4 and R with 3. Hiding the upper two in
  // different ways must uncover R.
  Find("World/G")->SetActive(false);
  Get<SpriteRenderer>("World/B")->SetEnabled(false);
  EXPECT_TRUE(Near(At(Frame(), {0, 0}), kRed)) << "inactive objects and disabled renderers draw nothing";
}

TEST_F(SceneRenderPass, TheCameraPlacesAndZoomsTheWorld) {
  Build({{"name", "World"},
         {"children", {CameraNode({{"orthographicSize", 320}}, {100, 0}), Square("S", {100, 0}, "#FF0000", 0, 100)}}});
  Image f = Frame();
  EXPECT_TRUE(Near(At(f, {0, 0}), kRed)) << "the camera looks at the square";
  // The square extends 50 units from its centre, which doubles to 100 canvas units: 90 is inside
  // and 110 outside.
  EXPECT_TRUE(Near(At(f, {90, 90}), kRed)) << "twice the zoom: 100 units cover 200 canvas units";
  EXPECT_TRUE(Near(At(f, {110, 0}), kBg));

  auto* cam = Get<Camera>("World/Main Camera");
  cam->perspective = true;
  cam->referenceFieldOfView = 60;
  // Doubling tan(30°) = 0.577 gives 1.155, a half angle of about 49.1° and a field of view of
  // about 98.2°. The view twice as tall cancels the twofold zoom, so the square's edge is back at
  // 50, between the samples at 45 and 55.
  cam->fieldOfView = 2 * std::atan(2 * std::tan(30 * kDeg2Rad)) * kRad2Deg;  // tan doubles: view twice as tall
  f = Frame();
  EXPECT_TRUE(Near(At(f, {45, 45}), kRed)) << "a wider field of view shows the square smaller";
  EXPECT_TRUE(Near(At(f, {55, 0}), kBg));
}

TEST_F(SceneRenderPass, ArtKeepsItsPivotAndFlips) {
  // The knife (36x160) is held 10% up from its handle's end: its blade points up from its position.
  Build({{"name", "World"},
         {"children",
          {CameraNode(), {{"name", "Knife"}, {"transform", {{"pos", {0, 0}}, {"scale", {2, 2}}}},
                          {"components", {{{"type", "SpriteRenderer"}, {"sprite", "knife"}}}}}}}});
  // At scale 2 the knife is 320 units tall, with 32 below its pivot and 288 above. The sample at
  // 200 hits the blade and the one at -60 lies past the handle.
  Image f = Frame();
  EXPECT_FALSE(Near(At(f, {0, 200}), kBg, 10)) << "blade above the pivot";
  EXPECT_TRUE(Near(At(f, {0, -60}), kBg, 10)) << "little below it";
  // The flip mirrors around the pivot, so the 288 units now hang below it and reach the sample at
  // -200.
  Get<SpriteRenderer>("World/Knife")->flipY = true;
  f = Frame();
  EXPECT_TRUE(Near(At(f, {0, 200}), kBg, 10));
  EXPECT_FALSE(Near(At(f, {0, -200}), kBg, 10)) << "flipped: the blade points down";
}

TEST_F(SceneRenderPass, ImageFillsShowTheirPart) {
  struct Case {
    const char* what;
    json image;
    bool filled[4];  // quadrants: upper-left, upper-right, lower-left, lower-right
  };
  // Origin 0 is the bottom and 2 the top for a radial fill. Clockwise from the bottom goes to the
  // left first, so a quarter fills the lower left. Three quarters from the top pass upper right,
  // lower right and lower left, leaving the upper left empty.
  const Case cases[] = {
      {"radial a quarter from the bottom, clockwise",
       {{"fillMethod", "radial360"}, {"fillOrigin", 0}, {"fillAmount", 0.25}},
       {false, false, true, false}},
      {"radial a quarter from the bottom, anticlockwise",
       {{"fillMethod", "radial360"}, {"fillOrigin", 0}, {"fillAmount", 0.25}, {"fillClockwise", false}},
       {false, false, false, true}},
      {"radial three quarters from the top",
       {{"fillMethod", "radial360"}, {"fillOrigin", 2}, {"fillAmount", 0.75}},
       {false, true, true, true}},
      {"horizontal half from the left", {{"fillMethod", "horizontal"}, {"fillAmount", 0.5}}, {true, false, true, false}},
      {"vertical half from the top", {{"fillMethod", "vertical"}, {"fillOrigin", 1}, {"fillAmount", 0.5}}, {true, true, false, false}},
      {"empty", {{"fillMethod", "horizontal"}, {"fillAmount", 0}}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case's image would otherwise remain in the scene and show through the unfilled
    // quadrants.
    h.world->ClearScene();
    json img = c.image;
    img["type"] = "Image";
    img["imageType"] = "filled";
    img["color"] = "#FFFFFF";
    Build({{"name", "Scene"}, {"children", {CameraNode(), CanvasNode({UiNode("Fill", {0, 0}, {400, 400}, {img})})}}});
    Image f = Frame();
    // The points follow the order of filled and sit in the middle of each quadrant of the 400x400
    // image, away from the fill's edges.
    const Vec2 q[4] = {{-100, 100}, {100, 100}, {-100, -100}, {100, -100}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(At(f, q[i]), c.filled[i] ? kWhite : kBg)) << "quadrant " << i;
  }
}

TEST_F(SceneRenderPass, ImagesKeepTheirSpritesAspectWhenAsked) {
  json img = {{"type", "Image"}, {"sprite", "knife"}};
  Build({{"name", "Scene"},
         {"children", {CameraNode(), CanvasNode({UiNode("Stretched", {-200, 0}, {200, 200}, {img}),
                                                 UiNode("Kept", {200, 0}, {200, 200}, {img})})}}});
  // Fitting 36x160 art into 200x200 keeps the full height and a width of 200 * 36 / 160 = 45. The
  // kept knife therefore spans 22.5 units either side of x = 200: the sample 15 to the right hits
  // it and the one 80 to the right does not.
  Get<UIImage>("Scene/Canvas/Kept")->preserveAspect = true;
  Image f = Frame();
  // The knife's guard spans its whole width, a little below the middle.
  EXPECT_FALSE(Near(At(f, {-200 + 80, -20}), kBg, 10)) << "stretched over the whole rect";
  EXPECT_TRUE(Near(At(f, {200 + 80, -20}), kBg, 10)) << "kept: 45 wide, centred";
  EXPECT_FALSE(Near(At(f, {200 + 15, -20}), kBg, 10));
  EXPECT_FALSE(Near(At(f, {200, 40}), kBg, 10));
}

TEST_F(SceneRenderPass, TextMarkupColoursItsRun) {
  json text = {{"type", "Text"}, {"text", "AB<color=#FF0000>CD</color>"}, {"fontSize", 120}, {"color", "#FFFFFF"}, {"bold", true}};
  Build({{"name", "Scene"}, {"children", {CameraNode({{"backgroundColor", "#000000"}}), CanvasNode({UiNode("Label", {0, 0}, {700, 200}, {text})})}}});
  Image f = Frame();
  int red = 0, white = 0;
  double redX = 0, whiteX = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      Rgba p = Px(f, x, y);
      // Summing x along with the count gives each colour's mean column, which shows the order of
      // the runs without relying on glyph positions.
      if (p.r > 200 && p.g < 60 && p.b < 60) ++red, redX += x;
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white, whiteX += x;
    }
  // Requiring pixels of both colours also keeps the divisions below from dividing by zero.
  ASSERT_GT(red, 100);
  ASSERT_GT(white, 100);
  EXPECT_GT(redX / red, whiteX / white) << "the red run follows the white one";
  EXPECT_LT(whiteX / white, f.width / 2.0);
  EXPECT_GT(redX / red, f.width / 2.0) << "centred as a whole";
}

TEST_F(SceneRenderPass, CanvasesDrawOverTheWorldInTheirOrderWithGroupOpacity) {
  // The world square has a high order of 100 and reaches 500 units out, so it lies under all the
  // points sampled below.
  json world = Square("W", {0, 0}, "#FF0000", 100, 1000);
  json low = CanvasNode({UiNode("Low", {0, 0}, {400, 400}, {{{"type", "Image"}, {"color", "#00FF00"}}})}, {{"sortingOrder", 9}});
  low["name"] = "LowCanvas";
  // The overlay has the lowest order and comes before the other canvases in the tree, so only its
  // render mode can put it on top.
  json overlay = CanvasNode({UiNode("Top", {0, 0}, {200, 200}, {{{"type", "Image"}, {"color", "#0000FF"}}})},
                            {{"renderMode", "overlay"}, {"sortingOrder", -3}});
  overlay["name"] = "OverlayCanvas";
  // Group alphas multiply down the tree: the white image gets 0.5, and the black one inside the
  // second group 0.5 * 0.5 = 0.25.
  json faded = CanvasNode({UiNode("Group", {0, 400}, {300, 300}, {{{"type", "CanvasGroup"}, {"alpha", 0.5}}},
                                  {UiNode("White", {0, 0}, {300, 300}, {{{"type", "Image"}}}),
                                   UiNode("Inner", {0, 0}, {100, 100}, {{{"type", "CanvasGroup"}, {"alpha", 0.5}}},
                                          {UiNode("Black", {0, 0}, {100, 100}, {{{"type", "Image"}, {"color", "#000000"}}})})})});
  faded["name"] = "FadedCanvas";
  Build({{"name", "Scene"}, {"children", {CameraNode(), world, overlay, low, faded}}});
  Image f = Frame();
  EXPECT_TRUE(Near(At(f, {0, 0}), kBlue)) << "overlay on top whatever its order";
  EXPECT_TRUE(Near(At(f, {150, 0}), kGreen)) << "canvases over the world whatever its order";
  EXPECT_TRUE(Near(At(f, {0, -300}), kRed));
  // Half white over red: (255, 128, 128); then a quarter of black over that.
  EXPECT_TRUE(Near(At(f, {120, 400}), {255, 128, 128, 255}, 3));
  // Three quarters of (255, 128, 128) remain under the quarter of black: 191, 96, 96.
  EXPECT_TRUE(Near(At(f, {0, 400}), {191, 96, 96, 255}, 3));
  Get<CanvasGroup>("Scene/FadedCanvas/Group")->SetAlpha(0);
  EXPECT_TRUE(Near(At(Frame(), {0, 400}), kRed)) << "a faded-out group hides its subtree";
}

TEST_F(SceneRenderPass, ScrollViewsClipTheirContentAndScrollByDragging) {
  // Content is 800 tall and hangs from the top of a 200 tall viewport, which leaves 800 - 200 =
  // 600 to scroll. End fills its lowest 100 units and starts far below the visible part.
  json content = {{"name", "Content"},
                  {"rect", {{"anchor", {0.5, 1}}, {"pivot", {0.5, 1}}, {"size", {200, 800}}}},
                  {"components", {{{"type", "Image"}, {"color", "#FFFFFF"}}}},
                  {"children", {{{"name", "End"},
                                 {"rect", {{"anchor", {0.5, 0}}, {"pivot", {0.5, 0}}, {"size", {200, 100}}}},
                                 {"components", {{{"type", "Image"}, {"color", "#0000FF"}}}}}}}};
  json list = UiNode("List", {0, 0}, {200, 200},
                     {{{"type", "ScrollView"}, {"content", {{"path", "./Content"}}}, {"movementType", "clamped"}, {"inertia", false}}},
                     {content});
  Build({{"name", "Scene"}, {"children", {CameraNode(), CanvasNode({list})}}});
  Image f = Frame();
  EXPECT_TRUE(Near(At(f, {0, 50}), kWhite));
  EXPECT_TRUE(Near(At(f, {0, -150}), kBg)) << "content below the viewport is clipped";
  EXPECT_TRUE(Near(At(f, {150, 0}), kBg));
  // A drag moves the content by at most 180 units, so three reach no further than 540 and the
  // fourth is needed to hit the limit. With inertia off, nothing moves on after release.
  Drag({0, -90}, {0, 90});
  Drag({0, -90}, {0, 90});
  Drag({0, -90}, {0, 90});
  Drag({0, -90}, {0, 90});  // clamped at 600: the blue end shows at the bottom
  f = Frame();
  EXPECT_NEAR(Find("Scene/Canvas/List/Content")->rectTransform()->anchoredPosition.y, 600, 1e-3);
  // At the limit the blue block fills the lower half of the viewport, from -100 to 0.
  EXPECT_TRUE(Near(At(f, {0, -50}), kBlue));
  EXPECT_TRUE(Near(At(f, {0, 150}), kBg)) << "content above the viewport is clipped too";
}

namespace {
class SceneRenderLetterbox : public DrawWorld {
 protected:
  // At a height of 640 the 9:16 reference screen is 360 wide. The 100 spare pixels split into bars
  // of 50 on each side.
  SceneRenderLetterbox() : DrawWorld(460, 640) {}
};
}  // namespace

TEST_F(SceneRenderLetterbox, AWiderOutputGetsBarsAndKeepsTheWorldInside) {
  // A square 2000 units wide would cover the bars as well, so black there shows that the world is
  // clipped to the viewport.
  Build({{"name", "Scene"}, {"children", {CameraNode(), Square("Wide", {0, 0}, "#FF0000", 0, 2000)}}});
  Image f = Frame();
  EXPECT_TRUE(Near(Px(f, 10, 320), kBlack)) << "bar";
  EXPECT_TRUE(Near(Px(f, 455, 320), kBlack)) << "bar";
  EXPECT_TRUE(Near(Px(f, 60, 320), kRed)) << "the reference screen starts 50 px in";
  EXPECT_EQ(Screen::viewport(), Rect(50, 0, 360, 640));
}

// Uses its own harness rather than the drawing fixture, because two graphics services are
// installed in turn on one World.
TEST(SceneRenderNull, TheNullRendererDrawsNothingAndAHeadlessOneDrawsEachQuad) {
  test::Harness h;
  Content::SetRoot(FixtureRoot());
  json scene = {{"name", "W"}, {"children", {CameraNode(), Square("A", {0, 0}, "#FF0000"), Square("B", {50, 0}, "#00FF00")}}};
  {
    auto r = CreateNullRenderer(360, 640);
    auto g = Graphics::Install(*h.world, *r, FixtureRoot());
    // Built once and left in the World, so the second block draws the same two squares with the
    // headless renderer.
    Content::BuildNode(scene, nullptr, "inline");
    h.Step();
    EXPECT_EQ(g->LastDrawCount(), 0);
  }
  {
    auto r = CreateHeadlessRenderer(360, 640);
    ASSERT_TRUE(r);
    auto g = Graphics::Install(*h.world, *r, FixtureRoot());
    h.Step();
    // One quad for each square; the camera draws none of its own.
    EXPECT_EQ(g->LastDrawCount(), 2);
    EXPECT_EQ(g->FramesDrawn(), 1) << "the first service's hook, still on this World, stays quiet";
    g->SetDrawing(false);
    h.Step();
    EXPECT_EQ(g->LastDrawCount(), 2) << "a frame not drawn leaves the count alone";
    EXPECT_EQ(g->FramesDrawn(), 1);
  }
  // The content root and Screen are global state; resetting them keeps this test from affecting
  // later ones.
  Content::SetRoot(VOSTREL_CONTENT_DIR);
  Screen::Reset();
}

// An idle screen costs no drawing: a frame equal to the last presented one is not handed to the
// renderer; any change that shows (a move, a colour, an object switched off) or an Invalidate is.
TEST_F(SceneRenderPass, OnlyFramesThatChangedArePresented) {
  // A covers x from -100 to 100 and B from 150 to 350. Without overlap, the final samples can
  // check each square alone.
  Build({{"name", "W"}, {"children", {CameraNode(), Square("A", {0, 0}, "#FF0000"), Square("B", {250, 0}, "#00FF00")}}});
  GameObject* a = Find("W/A");
  ASSERT_TRUE(a);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool presents;
  };
  // Changes build on each other. Steps that do nothing follow both the first frame and later
  // changes, showing that presenting stops again once the scene settles.
  const Step steps[] = {
      {"the first frame", [] {}, true},
      {"nothing changed", [] {}, false},
      {"nothing changed again", [] {}, false},
      {"a square moved", [&] { a->transform()->localPosition = {10, 0}; }, true},
      {"it stays there", [] {}, false},
      {"its colour changed", [&] { a->GetComponent<SpriteRenderer>()->color = {0, 0, 1, 1}; }, true},
      {"the window was exposed", [&] { graphics->Invalidate(); }, true},
      {"it was switched off", [&] { a->SetActive(false); }, true},
      {"still off", [] {}, false},
  };
  // Counters are compared with their starting values, so frames from earlier setup do not matter.
  int64_t presented = graphics->FramesPresented(), drawn = graphics->FramesDrawn();
  Image f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    f = Frame();
    if (s.presents) ++presented;
    EXPECT_EQ(graphics->FramesPresented(), presented);
  }
  // Both counters are needed to tell building from presenting: these nine steps raise the drawn
  // count by 9 and the presented count by 5.
  EXPECT_EQ(graphics->FramesDrawn() - drawn, static_cast<int64_t>(std::size(steps))) << "every frame was still built";
  // What a skipped frame reads back is the frame on screen.
  EXPECT_TRUE(Near(At(f, {250, 0}), kGreen));
  EXPECT_TRUE(Near(At(f, {0, 0}), kBg)) << "the switched-off square is gone from the shown frame";
}

// A change in a small part of the screen redraws only around it, and the picture is the one a whole
// redraw gives, pixel for pixel, also for a scaled picture that the redrawn part would cut.
TEST_F(SceneRenderPass, APartialRedrawGivesTheSamePictureAsAWholeOne) {
  // Uneven scales make the art's edges fall between pixels, where sampling would show a difference
  // if a partial redraw treated the cut picture differently from a whole one.
  json art = {{"name", "Art"},
              {"transform", {{"pos", {-190, 210}}, {"scale", {1.37, 1.13}}}},
              {"components", {{{"type", "SpriteRenderer"}, {"sprite", "knife"}}}}};
  Build({{"name", "W"},
         {"children", {CameraNode(), Square("Still", {-150, 300}, "#0000FF", 0, 300), art,
                       Square("Mover", {-200, 200}, "#FF0000", 1, 60), Square("Far", {200, -400}, "#00FF00", 0, 100)}}});
  // A rotated edge crosses the redrawn area at a slant, adding blended pixels to the comparison.
  Find("W/Still")->transform()->localRotation = 30;
  // Gives the partial redraws a complete earlier picture to build on, and must come before the
  // baseline count is read.
  Frame();
  int64_t partial = graphics->FramesPartial();
  Transform* mover = Find("W/Mover")->transform();
  for (int i = 0; i < 5; ++i) {
    // At two units a pixel this is 3.5 pixels sideways and 1.5 down, so the square also lands
    // between whole pixels.
    mover->localPosition = mover->localPosition + Vec2{7, -3};
    Image part = Frame();
    // The count rises by one per round although each round draws two frames, so the whole redraw
    // after Invalidate must not count as partial.
    EXPECT_EQ(graphics->FramesPartial(), partial + i + 1) << "a small move redraws in part";
    graphics->Invalidate();
    // Nothing moved since the partial frame, so this shows the same scene and serves as the
    // reference.
    Image whole = Frame();
    ASSERT_EQ(part.width, whole.width);
    int off = 0;
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x)
        off += std::memcmp(part.At(x, y), whole.At(x, y), 4) != 0;
    // All four bytes of a pixel must match exactly; there is no tolerance here as in Near.
    EXPECT_EQ(off, 0) << "pixels that differ from a whole redraw, step " << i;
  }
}

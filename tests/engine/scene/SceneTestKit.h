// Shared set-up for the scene, UI and input suites: a harness World with input and the event system
// installed, UI trees built from inline JSON, taps in canvas units, and (for drawing tests) a headless
// 360x640 software renderer with the render pass, reading pixels back from the finished frame.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "engine/ui/EventSystem.h"
#include "harness/Harness.h"

namespace scene_test {

using namespace engine;
using json = nlohmann::json;

// The content dir of these suites: its art/ holds a few plain shapes, its scenes/ the golden scene.
inline std::string FixtureRoot() { return std::string(VOSTREL_TEST_DATA) + "/scenes/ui_fixture"; }

// A full-screen canvas node holding `children` (UI nodes).
inline json CanvasNode(json children, json canvas = json::object()) {
  canvas["type"] = "Canvas";
  return {{"name", "Canvas"}, {"rect", json::object()}, {"components", {canvas}}, {"children", children}};
}

// A UI node: name, centre position and size in canvas units (anchored at the parent's centre).
inline json UiNode(const std::string& name, Vec2 pos, Vec2 size, json components = json::array(),
                   json children = json::array()) {
  return {{"name", name},
          {"rect", {{"pos", {pos.x, pos.y}}, {"size", {size.x, size.y}}}},
          {"components", components},
          {"children", children}};
}

class UiWorld : public ::testing::Test {
 protected:
  UiWorld() : prevRoot_(Content::Root()) {
    Content::SetRoot(FixtureRoot());
    Screen::Reset();
    Input::Install(*h.world);
    EventSystem::Install(*h.world);
  }
  ~UiWorld() override {
    Input::Reset();
    EventSystem::Reset();
    Content::SetRoot(prevRoot_);
    Screen::Reset();
  }

  GameObject* Build(const json& node) { return Content::BuildNode(node, nullptr, "inline"); }
  GameObject* Find(const std::string& path) { return h.world->FindPath(path); }
  template <class T>
  T* Get(const std::string& path) {
    GameObject* go = Find(path);
    EXPECT_NE(go, nullptr) << path;
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Down this frame, up the next: two frames.
  void Tap(Vec2 canvas) {
    Input::InjectTapCanvas(canvas);
    h.Step(2);
  }
  // Press at `from`, move in `steps` frames to `to`, release there.
  void Drag(Vec2 from, Vec2 to, int steps = 6) {
    Input::InjectPointerDownCanvas(from);
    h.Step();
    for (int i = 1; i <= steps; ++i) {
      Input::InjectPointerMoveCanvas(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
      h.Step();
    }
    Input::InjectPointerUpCanvas(to);
    h.Step();
  }

  test::Harness h;

 private:
  std::string prevRoot_;
};

// Set before anything can start SDL video: these suites never need a display.
inline const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

struct Rgba {
  int r, g, b, a;
};

inline Rgba Px(const Image& img, int x, int y) {
  const uint8_t* p = img.At(x, y);
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tol = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << ") want ("
                                       << want.r << "," << want.g << "," << want.b << ")";
}

// A UiWorld that also draws: a headless software renderer (360x640 unless told) and the render pass.
class DrawWorld : public UiWorld {
 protected:
  explicit DrawWorld(int w = 360, int hgt = 640) {
    renderer = CreateHeadlessRenderer(w, hgt);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = Graphics::Install(*h.world, *renderer, FixtureRoot());
  }
  ~DrawWorld() override {
    graphics.reset();
    renderer.reset();
  }
  // Steps one frame (which draws it) and reads it back.
  Image Frame() {
    h.Step();
    Image img;
    if (auto* sdl = AsSdl(*renderer)) {
      EXPECT_TRUE(sdl->ReadFrame(img));
    }
    return img;
  }
  // Pixel at a canvas point (the 720x1280 reference screen fills the output).
  static Rgba At(const Image& img, Vec2 canvas) {
    Vec2 p = Screen::CanvasToScreen(canvas);
    return Px(img, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Graphics> graphics;
};

}  // namespace scene_test

// The stand-in's video drawn over a game screen: the dark screen covers the game, the red close button
// sits in the top-right corner and the countdown ring in the top-left. The frame is written next to the
// build (standin_video.png) for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Screen.h"
#include "engine/scene/UIImage.h"
#include "harness/Harness.h"
#include "platform/StandinVideo.h"

namespace {

const bool kDummyVideo = (setenv("SDL_VIDEODRIVER", "dummy", 1), true);

struct Rgb {
  int r, g, b;
};

class StandinVideoDraw : public ::testing::Test {
 protected:
  StandinVideoDraw() {
    (void)kDummyVideo;
    engine::Audio::Init(std::make_unique<engine::NullAudioDevice>());
    engine::Screen::Reset();
    renderer = engine::CreateHeadlessRenderer(360, 640);
    EXPECT_TRUE(renderer);
    if (renderer) graphics = engine::Graphics::Install(*h.world, *renderer, engine::Content::Root());
  }
  ~StandinVideoDraw() override {
    graphics.reset();
    renderer.reset();
    engine::Screen::Reset();
    engine::Audio::Shutdown();
  }
  engine::Image Frame() {
    h.Step();
    engine::Image img;
    if (auto* sdl = engine::AsSdl(*renderer)) {
      EXPECT_TRUE(sdl->ReadFrame(img));
    }
    return img;
  }
  static Rgb At(const engine::Image& img, engine::Vec2 canvas) {
    engine::Vec2 p = engine::Screen::CanvasToScreen(canvas);
    const uint8_t* px = img.At(static_cast<int>(p.x), static_cast<int>(p.y));
    return {px[0], px[1], px[2]};
  }

  engine::test::Harness h;
  std::unique_ptr<engine::Renderer> renderer;
  std::unique_ptr<engine::Graphics> graphics;
};

TEST_F(StandinVideoDraw, CoversTheGameWithItsScreenCloseButtonAndCountdown) {
  ASSERT_TRUE(renderer);
  // A bright game screen underneath.
  engine::GameObject* game = engine::GameObject::Create("Game", nullptr, true);
  game->AddComponent<engine::Canvas>();
  auto* white = engine::GameObject::Create("White", game->transform(), true);
  auto* img = white->AddComponent<engine::UIImage>();
  img->color = engine::Color{1, 1, 1, 1};
  auto* rt = white->rectTransform();
  rt->sizeDelta = {720, 1280};

  StandinVideoSpec video;
  video.seconds = 15;
  video.caption = "Pangle \u00b7 1001_Pangle";
  ASSERT_NE(StandinVideo::Show(video), nullptr);
  h.StepSeconds(3.2);
  engine::Image frame = Frame();
  ASSERT_GT(frame.width, 0);
  if (const char* dir = std::getenv("VOSTREL_LOOK_DIR")) engine::WritePng(std::string(dir) + "/standin_video.png", frame);

  // Outside the clip, near the bottom edge: the dark screen, not the white game.
  const Rgb edge = At(frame, {0, -630});
  EXPECT_LT(edge.r + edge.g + edge.b, 60) << edge.r << "," << edge.g << "," << edge.b;
  // The close button (top right, 60 px in from each edge): red.
  const Rgb x = At(frame, {360 - 60 - 20, 640 - 60});
  EXPECT_GT(x.r, 150) << x.r << "," << x.g << "," << x.b;
  EXPECT_LT(x.g, 120);
  // 12 s left: the label says so.
  EXPECT_NEAR(StandinVideo::Current()->Remaining(), 11.8, 0.1);
}

}  // namespace

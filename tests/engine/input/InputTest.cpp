// Input: per-frame pointer and key state from injected and fed events, the one-change-per-frame rule,
// typed text, and the screen / canvas / world conversions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "harness/Harness.h"

using namespace engine;

namespace {

// Checks how window events and injected ones become per-frame state: button and key edges, pointer
// position, typed text, and positions in pixels, canvas units and world units. A test queues
// events through Feed or an Inject call, steps the Harness so that a frame takes them in, then
// reads the state. The fixture installs Input into the Harness's world and resets Input and Screen
// before and after, since both are reached through static calls and would carry state from one
// test to the next.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    Screen::Reset();
    // The Harness member is built before this body runs, so its world exists here. In the same way
    // the destructor resets Input while the world is still alive.
    Input::Install(*h.world);
  }
  ~InputTest() override {
    Input::Reset();
    Screen::Reset();
  }
  struct Frame {
    bool down, held, up;
  };
  // A snapshot of the left button for the current frame; take it again after each step.
  Frame Pointer() { return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)}; }

  test::Harness h;
};

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The repeat flag is what SDL sets on the extra key-down events of a key that is held.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode k, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

}  // namespace

TEST_F(InputTest, TapIsDownOneFrameAndUpTheNext) {
  Input::InjectTap({100, 200});
  h.Step();
  Frame f1 = Pointer();
  // One injected tap holds a press and a release; only the press shows in the first frame, and the
  // release waits for the second.
  EXPECT_TRUE(f1.down && f1.held && !f1.up);
  EXPECT_EQ(Input::mousePosition(), Vec2(100, 200));
  h.Step();
  Frame f2 = Pointer();
  // In the frame of the release the button no longer counts as held.
  EXPECT_TRUE(!f2.down && !f2.held && f2.up);
  h.Step();
  Frame f3 = Pointer();
  EXPECT_TRUE(!f3.down && !f3.held && !f3.up) << "state lasts one frame only";
}

TEST_F(InputTest, AQuickClickFromTheWindowStillSpansTwoFrames) {
  // Both events arrive between two frames: the release waits, so code polling each frame sees both.
  Input::Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
  Input::Feed(MouseButton(SDL_MOUSEBUTTONUP, 12, 20));
  Input::Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 30, 40));  // a second click right after
  Input::Feed(MouseButton(SDL_MOUSEBUTTONUP, 30, 40));
  std::vector<char> seen;
  for (int i = 0; i < 5; ++i) {
    h.Step();
    // Down is asked first, so a frame with both edges would show only D and the string would not
    // match.
    seen.push_back(Input::GetMouseButtonDown(0) ? 'D' : Input::GetMouseButtonUp(0) ? 'U' : '-');
  }
  // Four changes take four frames, one each, and the fifth frame has nothing left to report.
  EXPECT_EQ(std::string(seen.begin(), seen.end()), "DUDU-");
  EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
}

TEST_F(InputTest, OtherMouseButtonsAreSeparateAndMotionMovesThePointer) {
  Input::Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 50;
  move.motion.y = 60;
  // Motion is not a button change, so it does not wait for a frame of its own: the press and the
  // new position show together.
  Input::Feed(move);
  h.Step();
  // SDL's right button is index 1 here; the left one is index 0.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vec2(50, 60));
  // Measured from the pointer's place at the start, (0, 0), and not from the press at (5, 5).
  EXPECT_EQ(Input::mouseDelta(), Vec2(50, 60));
  h.Step();
  EXPECT_EQ(Input::mouseDelta(), Vec2(0, 0));
}

TEST_F(InputTest, PointScaleMapsWindowPointsToPixels) {
  Input::SetPointScale(2);
  Input::Feed(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
  h.Step();
  // Scale 2 turns window point (10, 20) into pixel (20, 40).
  EXPECT_EQ(Input::mousePosition(), Vec2(20, 40));
  Input::SetPointScale(1);
}

TEST_F(InputTest, KeysFromTheWindowAndInjected) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  };
  // Two SDL codes lead to Escape and two to Return. Each case releases its key before the next
  // begins, or the second code for the same key would not count as a new press.
  const Case cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_BACKSPACE, Key::Backspace},
                        {SDLK_RETURN, Key::Return},  {SDLK_KP_ENTER, Key::Return}, {SDLK_F3, Key::F3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.sdl));
    Input::Feed(KeyEvent(SDL_KEYDOWN, c.sdl));
    Input::Feed(KeyEvent(SDL_KEYDOWN, c.sdl, /*repeat=*/true));  // auto-repeat is not a new press
    h.Step();
    EXPECT_TRUE(Input::GetKeyDown(c.key));
    EXPECT_TRUE(Input::GetKey(c.key));
    h.Step();
    EXPECT_FALSE(Input::GetKeyDown(c.key));
    EXPECT_TRUE(Input::GetKey(c.key)) << "held until released";
    // The loop relies on this release to leave the key up for the next case.
    Input::Feed(KeyEvent(SDL_KEYUP, c.sdl));
    h.Step();
    EXPECT_TRUE(Input::GetKeyUp(c.key));
    EXPECT_FALSE(Input::GetKey(c.key));
  }
  // One call stands for a press and a release, spread over two frames like a tap.
  Input::InjectKey(Key::Escape);
  h.Step();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  h.Step();
  EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
  Input::InjectText("ab");
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "\xC3\xA9", sizeof t.text.text);  // é
  Input::Feed(t);
  h.Step();
  // Injected and fed text are joined in the order they came; the accented letter is two bytes of
  // UTF-8.
  EXPECT_EQ(Input::inputString(), "ab\xC3\xA9");
  h.Step();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, CanvasUnitsFollowTheLetterboxedScreen) {
  struct Case {
    int w, h;
    Vec2 px, canvas;
  };
  // Canvas units start at the centre with y up, over 720 x 1280. The scale is the smaller of the
  // two ratios: for 460 x 640 that is 640 / 1280 = 0.5, so the picture is 360 px wide and (460 -
  // 360) / 2 = 50 px are left on each side.
  const Case cases[] = {
      {720, 1280, {360, 640}, {0, 0}},        // the reference screen itself: centre
      {720, 1280, {0, 0}, {-360, 640}},       // top-left corner
      {360, 640, {360, 640}, {360, -640}},    // half size: bottom-right corner
      {460, 640, {50, 0}, {-360, 640}},       // wider output: 50 px bars left and right
      {360, 800, {180, 80}, {0, 640}},        // taller output: 80 px bars above and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Screen::SetSize(c.w, c.h);
    Vec2 got = Screen::ScreenToCanvas(c.px);
    EXPECT_NEAR(got.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(got.y, c.canvas.y, 1e-3);
    // The way back must land on the starting pixel, bars included.
    Vec2 back = Screen::CanvasToScreen(c.canvas);
    EXPECT_NEAR(back.x, c.px.x, 1e-3);
    EXPECT_NEAR(back.y, c.px.y, 1e-3);
  }
  Screen::SetSize(360, 640);
  Input::InjectTapCanvas({-100, 250});
  h.Step();
  // At half size canvas (-100, 250) is 180 - 50 = 130 across and, as pixels count downwards, 320 -
  // 125 = 195 down.
  EXPECT_EQ(Input::mousePosition(), Vec2(130, 195));
  EXPECT_EQ(Input::PointerCanvas(), Vec2(-100, 250));
}

TEST_F(InputTest, PointerWorldGoesThroughTheMainCamera) {
  EXPECT_EQ(Input::PointerWorld(), Input::PointerCanvas()) << "no camera: world units are canvas units";
  GameObject* go = GameObject::Create("Main Camera");
  go->SetTag("MainCamera");
  auto* cam = go->AddComponent<Camera>();
  // Half the view's height in world units. The canvas is 640 from centre to top, so one canvas
  // unit becomes 320 / 640 = 0.5 world units.
  cam->orthographicSize = 320;  // twice the zoom
  go->transform()->localPosition = {100, -50};
  Input::InjectPointerDownCanvas({200, 400});
  h.Step();
  Vec2 w = Input::PointerWorld();
  // The canvas point (200, 400) is halved to (100, 200), then moved by the camera's position (100,
  // -50).
  EXPECT_NEAR(w.x, 100 + 100, 1e-3);
  EXPECT_NEAR(w.y, -50 + 200, 1e-3);
}

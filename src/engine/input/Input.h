// Input: one-finger pointer input (the mouse on desktop), keys and typed text, as per-frame state.
//
// Events arrive from the app's event pump (Feed) or from injection (tests, the autoplay bot) and wait in
// a queue; the input hook (Install) turns them into this frame's state at the start of each frame. A
// press and a release of the same button (or key) never land in one frame: the later event waits for
// the next frame, so a quick click still reads as GetMouseButtonDown in one frame and
// GetMouseButtonUp in the next, and InjectTap is exactly that.
// Positions are screen pixels of the output (origin top-left, y down); Screen.h converts to canvas
// units and Camera.h to world units. Main thread only.
#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/record/Recording.h"

union SDL_Event;

namespace engine {

class World;

// The keys the game reads. Escape is also the phone's back key.
enum class Key { Escape, Backspace, Return, Delete, Left, Right, Home, End, Space, Tab, BackQuote, F1, F2, F3,
                 F4, F5, F6, F7, F8, F9, F10, F11, F12, Count };

class Input {
 public:
  // Registers the input phase on `world` (chaining any hook already there) and clears all state.
  static void Install(World& world);
  // One event from the app's pump: mouse buttons and motion, keys, text input. Others are ignored.
  static void Feed(const SDL_Event& ev);
  // Playback: one input of a recording, as the event pump would have fed it (output pixels).
  static void FeedRecorded(const Recording::Input& in);
  // Window points -> output pixels for fed mouse events (high-DPI windows); default 1.
  static void SetPointScale(float pixelsPerPoint);

  // ---- pointer (button 0 left, 1 right, 2 middle) ----
  // True in the frame the button went down / is held / went up.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  // The pointer in screen pixels, and its movement this frame.
  static Vec2 mousePosition();
  static Vec2 mouseDelta();
  // The pointer in canvas units (y up, origin at the reference screen's centre).
  static Vec2 PointerCanvas();
  // The pointer in world units under the main camera (canvas units when there is none).
  static Vec2 PointerWorld();

  // ---- keys and text ----
  static bool GetKeyDown(Key k);
  static bool GetKey(Key k);
  static bool GetKeyUp(Key k);
  // UTF-8 text typed this frame (empty when none).
  static const std::string& inputString();
  // Asks the platform for text input (a focused input field); harmless without a window.
  static void SetTextInputActive(bool on);
  static bool TextInputActive();

  // ---- injection (screen pixels; the *Canvas forms take canvas units) ----
  static void InjectPointerDown(Vec2 px);
  static void InjectPointerMove(Vec2 px);
  static void InjectPointerUp(Vec2 px);
  // Down this frame, up the next, at one place.
  static void InjectTap(Vec2 px);
  static void InjectPointerDownCanvas(Vec2 canvas);
  static void InjectPointerMoveCanvas(Vec2 canvas);
  static void InjectPointerUpCanvas(Vec2 canvas);
  static void InjectTapCanvas(Vec2 canvas);
  // Pressed this frame, released the next.
  static void InjectKey(Key k);
  static void InjectText(const std::string& utf8);

  // Forgets all state and queued events.
  static void Reset();
  // Engine: the input phase (the hook Install registers).
  static void BeginFrame();
};

}  // namespace engine

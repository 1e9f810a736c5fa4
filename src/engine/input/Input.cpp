// Sections: state and queue · the frame's processing · SDL events · queries · injection.
#include "engine/input/Input.h"

#include <SDL.h>

#include <array>
#include <vector>

#include "engine/core/World.h"
#include "engine/record/Recording.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"

namespace engine {
namespace {

// ---- state and queue ----

enum class Ev { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Text };

struct Queued {
  Ev kind;
  int code = 0;  // button or key
  Vec2 pos;
  std::string text;
  bool outside = false;  // from the player (the event pump or a recording), not injected by the game
};

constexpr int kButtons = 3;
constexpr int kKeys = static_cast<int>(Key::Count);

struct State {
  std::vector<Queued> queue;
  std::array<bool, kButtons> held{}, down{}, up{};
  std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
  Vec2 pos, lastPos;
  std::string text;
  float pointScale = 1;
  bool textInput = false;
};

// Built on first use, so any Input call works before Install; every method here shares this one
// instance.
State& S() {
  static State s;
  return s;
}

void Push(Queued q) { S().queue.push_back(std::move(q)); }

// ---- the frame's processing ----

// Applies one event; false when it must wait for the next frame (its button/key already changed now).
bool Apply(const Queued& q) {
  State& s = S();
  switch (q.kind) {
    case Ev::PointerDown:
    case Ev::PointerUp: {
      int b = q.code;
      // Returning true drops an unknown button. False would leave it at the head of the queue,
      // blocking everything behind it for good.
      if (b < 0 || b >= kButtons) return true;
      // One edge per button per frame: down, up, down queued together take three frames. Tested
      // before `pos` is written, so a waiting release does not move the pointer early.
      if (s.down[b] || s.up[b]) return false;
      s.pos = q.pos;
      if (q.kind == Ev::PointerDown) {
        if (s.held[b]) return true;  // a second press without a release: ignore
        s.held[b] = s.down[b] = true;
      } else {
        // A release with no press on record, as after Reset with the button held, moves the
        // pointer but raises no edge.
        if (!s.held[b]) return true;
        s.held[b] = false;
        s.up[b] = true;
      }
      return true;
    }
    case Ev::PointerMove:
      s.pos = q.pos;
      return true;
    case Ev::KeyDown:
    case Ev::KeyUp: {
      int k = q.code;
      // The arrays are indexed directly, so `k` must be below Key::Count, which holds for whatever
      // MapKey yields.
      if (s.keyDown[k] || s.keyUp[k]) return false;
      if (q.kind == Ev::KeyDown) {
        if (s.keyHeld[k]) return true;
        s.keyHeld[k] = s.keyDown[k] = true;
      } else {
        if (!s.keyHeld[k]) return true;
        s.keyHeld[k] = false;
        s.keyUp[k] = true;
      }
      return true;
    }
    case Ev::Text:
      // Appended, because several text events can land in one frame; inputString then returns them
      // joined in order.
      s.text += q.text;
      return true;
  }
  return true;
}

// ---- SDL events ----

bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out = Key::Escape; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Return; return true;
    case SDLK_DELETE: out = Key::Delete; return true;
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_HOME: out = Key::Home; return true;
    case SDLK_END: out = Key::End; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_BACKQUOTE: out = Key::BackQuote; return true;
    default: break;
  }
  // Relies on F1 to F12 being consecutive both in SDL and in Key: SDLK_F5 is 4 past SDLK_F1,
  // giving Key::F1 + 4 = Key::F5. Keep them together in the enum.
  if (k >= SDLK_F1 && k <= SDLK_F12) {
    out = static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    return true;
  }
  return false;
}

// SDL numbers middle 2 and right 3, while Input uses right 1 and middle 2, so subtracting one
// would swap them. Feed drops the -1 cases.
int MapButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

void Note(const Queued& q) {
  Recording::Input in;
  switch (q.kind) {
    case Ev::PointerDown: in.what = 'D'; break;
    case Ev::PointerUp: in.what = 'U'; break;
    case Ev::PointerMove: in.what = 'M'; break;
    case Ev::KeyDown: in.kind = 'k', in.what = 'D'; break;
    case Ev::KeyUp: in.kind = 'k', in.what = 'U'; break;
    case Ev::Text: in.kind = 't'; break;
  }
  in.code = q.code;
  in.x = q.pos.x;
  in.y = q.pos.y;
  in.text = q.text;
  Recording::NoteInput(in);
}

}  // namespace

void Input::FeedRecorded(const Recording::Input& in) {
  Queued q;
  q.outside = true;
  q.code = in.code;
  q.pos = {in.x, in.y};
  q.text = in.text;
  if (in.kind == 'p') q.kind = in.what == 'D' ? Ev::PointerDown : in.what == 'U' ? Ev::PointerUp : Ev::PointerMove;
  else if (in.kind == 'k') q.kind = in.what == 'D' ? Ev::KeyDown : Ev::KeyUp;
  else q.kind = Ev::Text;
  if (q.kind == Ev::KeyDown || q.kind == Ev::KeyUp)
    if (q.code < 0 || q.code >= kKeys) return;  // a damaged recording cannot press a key that is not there
  Push(std::move(q));
}

// Call once per World: a second call would chain BeginFrame twice a frame, and the later run would
// wipe the edges and text the earlier one had just set.
void Input::Install(World& world) {
  Reset();
  auto& hooks = world.Hooks();
  auto prev = hooks.input;
  hooks.input = [prev] {
    if (prev) prev();
    Input::BeginFrame();
  };
}

void Input::BeginFrame() {
  State& s = S();
  s.down.fill(false);
  s.up.fill(false);
  s.keyDown.fill(false);
  s.keyUp.fill(false);
  s.text.clear();
  s.lastPos = s.pos;
  size_t i = 0;
  for (; i < s.queue.size(); ++i) {
    if (!Apply(s.queue[i])) break;
    // What the player did, as the frame took it in: a recording plays it back at this frame. Of moves
    // in a row only the last counts (a move only sets the position), so only that one is kept.
    const bool overwritten = s.queue[i].kind == Ev::PointerMove && i + 1 < s.queue.size() &&
                             s.queue[i + 1].kind == Ev::PointerMove && s.queue[i + 1].outside;
    if (s.queue[i].outside && !overwritten && Recording::mode() == Recording::Mode::Record) Note(s.queue[i]);
  }
  s.queue.erase(s.queue.begin(), s.queue.begin() + static_cast<std::ptrdiff_t>(i));
}

void Input::Reset() {
  State& s = S();
  // The scale outlives a reset because it describes the window, not the input.
  float scale = s.pointScale;
  s = State{};
  s.pointScale = scale;
  s.queue.reserve(16);
}

// Zero, negative and NaN all fail the test and fall back to 1.
void Input::SetPointScale(float k) { S().pointScale = k > 0 ? k : 1; }

void Input::Feed(const SDL_Event& ev) {
  float k = S().pointScale;
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = MapButton(ev.button.button);
      if (b < 0) return;
      Push({ev.type == SDL_MOUSEBUTTONDOWN ? Ev::PointerDown : Ev::PointerUp, b,
            {ev.button.x * k, ev.button.y * k}, {}, true});
      return;
    }
    case SDL_MOUSEMOTION:
      Push({Ev::PointerMove, 0, {ev.motion.x * k, ev.motion.y * k}, {}, true});
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (ev.key.repeat) return;
      Key key;
      if (!MapKey(ev.key.keysym.sym, key)) return;
      Push({ev.type == SDL_KEYDOWN ? Ev::KeyDown : Ev::KeyUp, static_cast<int>(key), {}, {}, true});
      return;
    }
    case SDL_TEXTINPUT:
      Push({Ev::Text, 0, {}, ev.text.text, true});
      return;
    default:
      return;
  }
}

// ---- queries ----

static bool ValidButton(int b) { return b >= 0 && b < kButtons; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().down[b]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().held[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().up[b]; }
Vec2 Input::mousePosition() { return S().pos; }
// Sums up all of the frame's movement, including a jump made by a press or release at a new place.
Vec2 Input::mouseDelta() { return S().pos - S().lastPos; }
Vec2 Input::PointerCanvas() { return Screen::ScreenToCanvas(S().pos); }
Vec2 Input::PointerWorld() {
  if (Camera* cam = Camera::main()) return cam->ScreenToWorldPoint(S().pos);
  return PointerCanvas();
}

bool Input::GetKeyDown(Key k) { return S().keyDown[static_cast<int>(k)]; }
bool Input::GetKey(Key k) { return S().keyHeld[static_cast<int>(k)]; }
bool Input::GetKeyUp(Key k) { return S().keyUp[static_cast<int>(k)]; }
// Refers to the shared string, which the next BeginFrame clears; copy it to keep it longer.
const std::string& Input::inputString() { return S().text; }

void Input::SetTextInputActive(bool on) {
  // Repeated calls with the same value never reach SDL, so a caller may set this every frame.
  if (S().textInput == on) return;
  S().textInput = on;
  // Only a real window takes text input; headless runs and tests inject text instead.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
}
bool Input::TextInputActive() { return S().textInput; }

// ---- injection ----

void Input::InjectPointerDown(Vec2 px) { Push({Ev::PointerDown, 0, px, {}}); }
// Injected positions skip `pointScale`, being output pixels already.
void Input::InjectPointerMove(Vec2 px) { Push({Ev::PointerMove, 0, px, {}}); }
void Input::InjectPointerUp(Vec2 px) { Push({Ev::PointerUp, 0, px, {}}); }
void Input::InjectTap(Vec2 px) {
  InjectPointerDown(px);
  InjectPointerUp(px);  // waits for the next frame: the down owns this one
}
void Input::InjectPointerDownCanvas(Vec2 c) { InjectPointerDown(Screen::CanvasToScreen(c)); }
void Input::InjectPointerMoveCanvas(Vec2 c) { InjectPointerMove(Screen::CanvasToScreen(c)); }
void Input::InjectPointerUpCanvas(Vec2 c) { InjectPointerUp(Screen::CanvasToScreen(c)); }
void Input::InjectTapCanvas(Vec2 c) { InjectTap(Screen::CanvasToScreen(c)); }
// Both are queued at once and Apply delays the release. If the key is already held, the press is
// ignored and raises no edge, so the release need not wait for it.
void Input::InjectKey(Key k) {
  Push({Ev::KeyDown, static_cast<int>(k), {}, {}});
  Push({Ev::KeyUp, static_cast<int>(k), {}, {}});
}
void Input::InjectText(const std::string& utf8) { Push({Ev::Text, 0, {}, utf8}); }

}  // namespace engine

// Animator: named states, each a short keyframed clip, played on one object — a heart that pops and
// fades, a pop-up that rises, a flash that flickers through sprites.
//
// A clip lasts `length` seconds and animates any of: local position, scale, rotation, opacity (through
// the first Fadable on the object: an image, text, sprite renderer or canvas group) and sprite frames
// (on the object's SpriteRenderer or Image). Keys are absolute values at times in seconds; between
// keys values move linearly, outside them they hold. A looping clip starts over; a finished one holds
// its last frame and tells onComplete its state's name (once). Bool parameters may pick a state:
// SetBool("addone", true) plays the state named for that value. When the object becomes active the
// default state plays from its start, unless code chose a state while it was inactive.
// Runs in Update, in scaled time unless useUnscaledTime.
// Content: {"type":"Animator", "defaultState":"idle", "useUnscaledTime":false,
//   "states":{"heart_lose":{"length":0.5, "loop":false,
//     "position":[[0, x, y], [0.5, x, y]], "scale":[[0, 1, 1], [0.2, 1.4, 1.4]], "rotation":[[0, 0], [0.5, 90]],
//     "alpha":[[0, 1], [0.5, 0]], "sprites":{"fps":12, "frames":["a", "b"]}}},
//   "bools":{"addone":{"true":"one", "false":"two"}}}
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Callbacks.h"

namespace engine {

struct Fadable;
class SpriteRenderer;
class UIImage;

class Animator : public Component {
 public:
  struct Key {
    float t = 0;
    float v[2] = {0, 0};
  };
  struct Clip {
    float length = 1;
    bool loop = false;
    std::vector<Key> position, scale, rotation, alpha;  // rotation and alpha use v[0]
    float fps = 12;
    std::vector<std::string> frames;
  };

  std::string defaultState;
  bool useUnscaledTime = false;
  Callbacks<const std::string&> onComplete;

  // Plays `state` from its start. An unknown name logs one line and changes nothing.
  void Play(const std::string& state);
  // Sets a bool parameter; when it names states, the one for the new value plays (if it changed state).
  void SetBool(const std::string& name, bool value);
  // A bool parameter's value (false when never set).
  bool GetBool(const std::string& name) const;
  // The state playing (or held at its end); empty before any.
  const std::string& currentState() const { return state_; }
  // Seconds into the current state, and whether it is still running (looping states always are).
  float time() const { return time_; }
  bool IsPlaying() const;
  // True when a state of that name exists.
  bool HasState(const std::string& state) const { return clips_.count(state) != 0; }
  // Adds or replaces a state (code-made animators).
  void SetClip(const std::string& state, Clip clip) { clips_[state] = std::move(clip); }

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Apply();
  // The object's fade and sprite targets, found again when its components may have changed.
  Fadable* FadeTarget();
  void SetFrame(const std::string& sprite);

  std::map<std::string, Clip> clips_;
  std::map<std::string, std::pair<std::string, std::string>> boolStates_;  // name -> (when true, when false)
  std::map<std::string, bool> bools_;
  std::string state_;
  const Clip* clip_ = nullptr;  // state_'s clip, found once by Play (map nodes stay put; none is erased)
  float time_ = 0;
  bool completed_ = false;
  bool chosenWhileInactive_ = false;
  // What the alpha and sprite tracks write to, kept while the tree's epoch (which moves with every
  // component added or removed) stays the same.
  uint64_t fadeEpoch_ = ~uint64_t{0}, spriteEpoch_ = ~uint64_t{0};
  Fadable* fadable_ = nullptr;
  SpriteRenderer* spriteRenderer_ = nullptr;
  UIImage* image_ = nullptr;
};

}  // namespace engine

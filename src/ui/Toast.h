// Toast: short messages over everything, queued and shown one at a time. Main thread only.
//
// The component sits on the shell's "Toast" object, the last child of the shell canvas, so it draws above
// the top bar and every dialog. Each message, in the order asked: its text is set, on the next frame the
// background is sized to the text (its preferred width + 30) and the toast appears; after its `seconds` of
// game time it starts to hide, and 1.0 s later it is gone and the next queued message comes up.
// Content: {"type":"Toast", "backgroundTransform":{"path":"./Bg"}, "messageTransform":{"path":"./Bg/Text"}}
// (the message object carries a Text; a CanvasGroup on the toast's object, when present, fades it).
#pragma once
#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class Toast : public engine::Component {
 public:
  struct AToast {
    std::string msg;
    float time = 1.2f;
  };

  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<Toast> instance;

  engine::Ref<engine::Transform> backgroundTransform;  // the bubble; its width follows the text
  engine::Ref<engine::Transform> messageTransform;     // the label
  bool isShowing = false;   // a message is up (from its first frame to the end of its hiding phase)
  std::deque<AToast> queue;  // messages waiting for the one on screen

  // Any feature: queues `text` to be shown for `seconds` (after the ones before it). Without a toast on
  // screen (no shell loaded) the message is logged and dropped.
  static void ShowMessage(const std::string& text, float seconds = 1.2f);

  // The message on screen now ("" when none).
  const std::string& Current() const { return current_.msg; }

  static constexpr float kHideTime = 1.0f;   // the hiding phase before the next message
  static constexpr float kFadeIn = 0.15f;
  static constexpr float kFadeOut = 0.3f;
  static constexpr float kPadding = 30.0f;   // background width beyond the text's
  static constexpr float kMaxWidth = 690.0f; // the widest bubble (the screen is 720): a longer text shrinks

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;

 private:
  enum class Phase { Idle, Sizing, Shown, Hiding };
  void Enqueue(AToast t);
  void ShowNext();
  void SetChildrenActive(bool on);
  void SetAlpha(float a);

  Phase phase_ = Phase::Idle;
  AToast current_;
  float elapsed_ = 0;  // game seconds in the current phase
};

// StandinVideo: the full-screen "video" the desktop ad stand-ins show over the game.
//
// A template ("StandinVideo") made under the persistent root on its own top canvas: a dark screen, a
// short animated clip (a turning target, knives flying in, a bouncing logo), a countdown ring with the
// seconds left and a close button ("X", object path kCloseButtonPath). It runs on unscaled time, so it
// plays while the game is paused and in simulated time headless. For a rewarded video, closing before
// the countdown ends means no reward; at the end the reward is earned and, unless closed first, the video
// closes by itself after `autoCloseSeconds` (< 0: it waits for the X). An interstitial can be closed at
// any time. While it shows, the game's audio can be muted (the previous volume comes back on close).
// At most one shows at a time. Main thread only.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Button;
class RectTransform;
class UIImage;
class UIText;
}  // namespace engine

struct StandinVideoSpec {
  bool rewarded = true;             // a countdown to a reward; else an interstitial
  double seconds = 15;              // length of the clip
  double autoCloseSeconds = 1.5;    // after the end; < 0 keeps it open until the X
  bool muteAudio = true;            // global audio volume 0 while it shows
  std::string caption;              // small text under the clip (network, placement)
  std::function<void()> onStart;    // the clip began (on the frame it appears)
  std::function<void()> onReward;   // rewarded: the countdown reached 0
  std::function<void(bool watchedToEnd)> onClosed;  // it went away (the X, or the auto close)
};

class StandinVideo : public engine::Component {
 public:
  static constexpr const char* kTemplate = "StandinVideo";
  // The close button, for the autoplay bot and for tests (World::FindPath).
  static constexpr const char* kCloseButtonPath = "StandinVideo/Safe/btnClose";

  // Ad stand-ins: shows a video; null (with a log line) when one already shows or the template is missing.
  static StandinVideo* Show(StandinVideoSpec video);
  // The bot, tests and the stand-ins: whether a video is on screen.
  static bool IsShowing();
  // The video on screen, or null.
  static StandinVideo* Current() { return current_.Get(); }

  // The X: closes now (before the end of a rewarded clip: no reward).
  void Close();
  // Seconds of the clip still to play (0 once ended).
  double Remaining() const;
  bool Ended() const { return ended_; }
  bool Rewarded() const { return video_.rewarded; }

  // ---- content ----
  engine::Ref<engine::Button> btnClose;
  engine::Ref<engine::UIText> lblCountdown;
  engine::Ref<engine::UIImage> imgRing;
  engine::Ref<engine::UIText> lblMessage;
  engine::Ref<engine::UIText> lblCaption;
  engine::Ref<engine::RectTransform> target;
  engine::Ref<engine::RectTransform> knife;
  engine::Ref<engine::RectTransform> logo;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Begin(StandinVideoSpec video);
  void Finish(bool watched);
  void Animate();

  // static: a weak handle to the one live object; it reads null once the object is gone
  static inline engine::Ref<StandinVideo> current_;
  StandinVideoSpec video_;
  double elapsed_ = 0;
  double sinceEnd_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool closed_ = false;
  bool muted_ = false;
  float volumeBefore_ = 1;
};

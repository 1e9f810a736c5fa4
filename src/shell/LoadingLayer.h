// LoadingLayer: the busy overlay with a turning spinner that screens show while they wait (the e-mail
// entry of the settings screen). showUI switches the overlay on and turns the spinner a full clockwise
// turn every 1.2 s without end; hideUI switches it off. The first overlay created keeps `intance`.
// It lives in the shell, above the dialogs and below the toast.
// Content: {"type":"LoadingLayer", "bgImage":{"path":"./Bg"}, "image":{"path":"./Bg/Spinner"}}
// Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class LoadingLayer : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<LoadingLayer> intance;

  engine::Ref<engine::GameObject> bgImage;  // the overlay; its active state is the overlay's visibility
  engine::Ref<engine::Transform> image;     // the spinner

  static constexpr float kTurnTime = 1.2f;  // seconds per full turn

  // Any screen that waits: shows the overlay and starts the spinner.
  void showUI();
  // The same screen when done: hides the overlay (the spinner stops with it).
  void hideUI();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Update() override;

 private:
  double turnStart_ = 0;  // real time the current spinning began
};

// CameraAdjust: fits the game scene's camera to the screen's shape, once, when it starts.
//
// On the game camera (a Camera flagged `perspective`). With r = screen height / width in pixels:
// r >= 2.1 sets the field of view to 69.5, r >= 2.0 to 65, both then placing the camera at the tuned
// local position; below 2.0 the scene's field of view is scaled by e / 1280, where e is 1280, or on
// screens taller than 720x1280 the height the screen would have at a width of 720. While it lives it
// also tells the game state the view the play session lays out in (GameHooks::camera), so the target
// is sized to what the player sees. Content: {"type":"CameraAdjust"}. Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
}

class CameraAdjust : public engine::Component {
 public:
  // The camera's place on tall screens, in scene units (100 px) and depth.
  static constexpr engine::Vec3 kTallScreenPosition{0.01f, -0.18f, 5.72f};

  // Start, and tests: applies the fit for a screen of `width` x `height` pixels to `cam`.
  static void Fit(engine::Camera& cam, int width, int height);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

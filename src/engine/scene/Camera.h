// Camera: the view of the world the render pass draws first, before the canvases.
//
// Orthographic: `orthographicSize` is the half-height of the view in world units (640 shows the
// 720x1280 reference screen at one world unit per canvas unit). Its transform's position is the view's
// centre and its rotation turns the view. The effects camera the game adjusts is flagged `perspective`:
// it draws like an orthographic camera whose half-height scales with tan(fieldOfView / 2), taking
// `orthographicSize` at `referenceFieldOfView` (by default the field of view it was configured with), so
// widening the field of view zooms out as a real perspective camera would over a flat scene.
// The main camera is the first enabled one tagged "MainCamera", else the first enabled one.
// Content: {"type":"Camera", "orthographicSize":640, "backgroundColor":"#203040", "perspective":false,
//           "fieldOfView":60, "referenceFieldOfView":60}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
 public:
  float orthographicSize = 640;
  Color backgroundColor = Color::Black();
  bool perspective = false;
  float fieldOfView = 60;           // degrees, vertical
  float referenceFieldOfView = 0;   // 0: the field of view at Awake

  // The camera that draws the world (null when none is enabled).
  static Camera* main();

  // Half-height of the view in world units, the perspective zoom applied.
  float HalfHeight() const;
  // World units -> output pixels (the world pass's base transform).
  Affine WorldToScreenMatrix() const;
  // Screen pixels (top-left origin, y down) -> world units, and back.
  Vec2 ScreenToWorldPoint(Vec2 px) const;

  void Configure(const nlohmann::json& j, ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

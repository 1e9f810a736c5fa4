#include "engine/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Screen.h"

namespace engine {

VOSTREL_COMPONENT(Camera, "Camera");

namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

Camera* Camera::main() {
  auto& v = Enabled();
  for (Camera* c : v)
    if (c->gameObject()->CompareTag("MainCamera")) return c;
  return v.empty() ? nullptr : v.front();
}

void Camera::Configure(const nlohmann::json& j, ContentContext& ctx) {
  ctx.Read(j, "orthographicSize", orthographicSize);
  ctx.Read(j, "backgroundColor", backgroundColor);
  ctx.Read(j, "perspective", perspective);
  ctx.Read(j, "fieldOfView", fieldOfView);
  ctx.Read(j, "referenceFieldOfView", referenceFieldOfView);
  if (orthographicSize <= 0) ctx.Fail("orthographicSize", "must be positive");
  if (fieldOfView <= 0 || fieldOfView >= 180) ctx.Fail("fieldOfView", "must be between 0 and 180 degrees");
}

void Camera::Awake() {
  // Fixes the zoom's reference angle, so later changes to fieldOfView scale the view instead of
  // moving the reference too.
  if (referenceFieldOfView <= 0) referenceFieldOfView = fieldOfView;
}

void Camera::OnEnable() { Enabled().push_back(this); }
void Camera::OnDisable() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

float Camera::HalfHeight() const {
  if (!perspective) return orthographicSize;
  float ref = referenceFieldOfView > 0 ? referenceFieldOfView : fieldOfView;
  float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
  // With size 640 and reference 60, widening to 90 degrees gives 640 * 1 / 0.577, about 1109
  // units.
  return orthographicSize * std::tan(fov * 0.5f * kDeg2Rad) / std::tan(ref * 0.5f * kDeg2Rad);
}

Affine Camera::WorldToScreenMatrix() const {
  Rect vp = Screen::viewport();
  float k = vp.h / (2 * HalfHeight());
  Affine toPixels{k, 0, 0, -k, vp.x + vp.w * 0.5f, vp.y + vp.h * 0.5f};
  Transform* t = transform();
  // Scale is left at 1, so scaling the camera's object does not zoom.
  return toPixels * Affine::TRS(t->position(), t->rotation(), {1, 1}).Inverse();
}

Vec2 Camera::ScreenToWorldPoint(Vec2 px) const { return WorldToScreenMatrix().Inverse().Apply(px); }

}  // namespace engine

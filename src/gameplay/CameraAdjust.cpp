/*
 * Fits the camera once in Start and, from Awake until OnDestroy, publishes the visible view
 * through GameHooks::camera. The hook measures at each call rather than storing a result, so a
 * call made before Start sees the unfitted camera and a later one the fitted view.
 */
#include "gameplay/CameraAdjust.h"

#include <cmath>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "gameplay/WorldUnits.h"
#include "state/GameHooks.h"

VOSTREL_COMPONENT(CameraAdjust, "CameraAdjust");

void CameraAdjust::Fit(engine::Camera& cam, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const float r = static_cast<float>(height) / static_cast<float>(width);
  if (r >= 2.0f) {
    // For example, 1080x2400 has r = 2.22 and gets 69.5, while 1440x2960 has r = 2.06 and gets 65.
    cam.fieldOfView = r >= 2.1f ? 69.5f : 65.0f;
    engine::Transform* t = cam.transform();
    t->localPosition = {kTallScreenPosition.x * kWorldUnit, kTallScreenPosition.y * kWorldUnit};
    t->localZ = kTallScreenPosition.z * kWorldUnit;
    return;
  }
  float e = 1280;
  if (r > 1280.0f / 720.0f) e = std::round(720.0f / static_cast<float>(width) * static_cast<float>(height));
  // At 1080x2100, e is 1400 and the field of view grows by 1.094; at 16:9 or wider it is
  // unchanged. This multiplies the current value, so a second call would scale it again, unlike
  // the tall branch, which sets fixed values.
  cam.fieldOfView *= e / 1280.0f;
}

void CameraAdjust::Awake() {
  // The play session sizes its targets to the visible world: half the camera's view height (its
  // perspective zoom applied) over the shape of the area the world is drawn in.
  CameraHooks hooks;
  hooks.owner = this;
  // The hook holds a Ref, not `this`, so a call after this component is gone returns a default
  // view.
  engine::Ref<CameraAdjust> self(this);
  hooks.mainCamera = [self]() {
    MainCameraView v;
    engine::Camera* cam = self ? self->GetComponent<engine::Camera>() : nullptr;
    if (!cam) return v;
    const engine::Rect vp = engine::Screen::viewport();
    v.orthographicSize = cam->HalfHeight();
    v.pixelWidth = static_cast<int>(std::lround(vp.w));
    v.pixelHeight = static_cast<int>(std::lround(vp.h));
    return v;
  };
  GameHooks::camera = std::move(hooks);
}

void CameraAdjust::Start() {
  const int w = engine::Screen::width();
  const int h = engine::Screen::height();
  engine::Log::Info("CameraAdjust: screen " + std::to_string(w) + "x" + std::to_string(h));
  engine::Camera* cam = GetComponent<engine::Camera>();
  if (!cam) {
    engine::Log::Warn("CameraAdjust: no Camera on '" + name() + "'; nothing to fit");
    return;
  }
  Fit(*cam, w, h);
}

void CameraAdjust::OnDestroy() { GameHooks::Release(GameHooks::camera, this); }

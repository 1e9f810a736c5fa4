// The game camera's fit to the screen's shape, and the visible world it reports to the play session.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/scene/Camera.h"
#include "gameplay/CameraAdjust.h"
#include "harness/Harness.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"

namespace {

struct FitCase {
  int width, height;
  float fieldOfView;  // after the fit, from a scene value of 60
  bool moved;         // placed at the tall-screen position
};

}  // namespace

TEST(CameraAdjustFit, FieldOfViewAndPlaceByScreenShape) {
  engine::test::Harness h;
  const FitCase cases[] = {
      {1080, 2400, 69.5f, true},           // r 2.22
      {1080, 2268, 69.5f, true},           // r 2.1 exactly
      {1000, 2090, 65.0f, true},           // r 2.09
      {1080, 2160, 65.0f, true},           // r 2.0
      {720, 1280, 60.0f, false},           // the reference shape: e = 1280
      {1080, 1920, 60.0f, false},          // same shape, larger
      {1080, 2052, 60.0f * 1368 / 1280, false},  // r 1.9: e = 720 / 1080 x 2052 = 1368
      {768, 1024, 60.0f, false},           // wider than the reference: e = 1280
  };
  for (const FitCase& c : cases) {
    engine::GameObject* go = engine::GameObject::Create("cam");
    auto* cam = go->AddComponent<engine::Camera>();
    cam->perspective = true;
    cam->fieldOfView = 60;
    go->transform()->localPosition = {3, 4};
    CameraAdjust::Fit(*cam, c.width, c.height);
    EXPECT_NEAR(cam->fieldOfView, c.fieldOfView, 1e-3) << c.width << "x" << c.height;
    if (c.moved) {
      EXPECT_NEAR(go->transform()->localPosition.x, 1.0f, 1e-4);
      EXPECT_NEAR(go->transform()->localPosition.y, -18.0f, 1e-4);
      EXPECT_NEAR(go->transform()->localZ, 572.0f, 1e-3);
    } else {
      EXPECT_EQ(go->transform()->localPosition, (engine::Vec2{3, 4})) << c.width << "x" << c.height;
    }
    engine::Destroy(go);
    h.Step();
  }
}

TEST(CameraAdjustFit, ReportsTheVisibleWorldWhileItLives) {
  engine::test::Harness h;
  GameHooks::ClearAll();
  engine::GameObject* go = engine::GameObject::Create("cam");
  auto* cam = go->AddComponent<engine::Camera>();
  cam->orthographicSize = 640;
  go->AddComponent<CameraAdjust>();
  h.Step();
  EXPECT_NEAR(GameManager::ScreenHeight(), 1280.0f, 1e-3);
  EXPECT_NEAR(GameManager::ScreenWidth(), 720.0f, 1e-3);
  // A wider field of view on a perspective camera shows more of the world.
  cam->perspective = true;
  cam->referenceFieldOfView = 60;
  cam->fieldOfView = 69.5f;
  EXPECT_GT(GameManager::ScreenWidth(), 800.0f);
  engine::Destroy(go);
  h.Step();
  EXPECT_EQ(GameManager::ScreenWidth(), 0.0f) << "no camera, no world to lay out in";
}

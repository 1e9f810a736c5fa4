// The busy overlay of the shell: shown and hidden by its background object, its spinner turning
// clockwise a full turn every 1.2 s of real time while shown; the first overlay keeps the post.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "shell/LoadingLayer.h"
#include "shell/ShellTestKit.h"

using namespace shelltest;

namespace {

class BusyOverlay : public ShellWorld {
 protected:
  BusyOverlay() {
    engine::Instantiate("Shell");
    layer = LoadingLayer::intance.Get();
  }
  LoadingLayer* layer = nullptr;
};

TEST_F(BusyOverlay, ShowTurnsTheSpinnerClockwiseAndHideSwitchesItOff) {
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(layer->bgImage->activeSelf());
  layer->showUI();
  EXPECT_TRUE(layer->bgImage->activeSelf());
  engine::Time::setTimeScale(0);  // a paused game does not stop it
  h.StepSeconds(0.3);
  EXPECT_NEAR(layer->image->localRotation, -90, 2);
  h.StepSeconds(0.6);
  EXPECT_NEAR(layer->image->localRotation, -270, 2);
  h.StepSeconds(0.4);  // past a full turn: it starts over
  EXPECT_NEAR(layer->image->localRotation, -30, 2);
  engine::Time::setTimeScale(1);
  layer->hideUI();
  EXPECT_FALSE(layer->bgImage->activeSelf());
}

TEST_F(BusyOverlay, TheFirstOverlayKeepsThePost) {
  auto* other = engine::GameObject::Create("Other", nullptr, true);
  other->AddComponent<LoadingLayer>();
  EXPECT_EQ(LoadingLayer::intance.Get(), layer);
}

}  // namespace

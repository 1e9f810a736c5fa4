#include "shell/LoadingLayer.h"

#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(LoadingLayer, "LoadingLayer");

void LoadingLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindObject(j, "bgImage", bgImage);
  ctx.BindComponent(j, "image", image);
}

void LoadingLayer::Awake() {
  if (!intance) intance = this;
}

void LoadingLayer::showUI() {
  UITool::SetActive(bgImage.Get(), true);
  turnStart_ = engine::Time::unscaledTime();
  if (image) image->localRotation = 0;
}

void LoadingLayer::hideUI() { UITool::SetActive(bgImage.Get(), false); }

void LoadingLayer::Update() {
  if (!image || !bgImage || !bgImage->activeInHierarchy()) return;
  // Linear, restarting at each full turn: 0 down to -360 degrees (clockwise) every kTurnTime seconds.
  // Real time, so a paused game does not freeze the spinner of a screen that is waiting.
  const double t = std::fmod(engine::Time::unscaledTime() - turnStart_, kTurnTime);
  image->localRotation = static_cast<float>(-360.0 * t / kTurnTime);
}

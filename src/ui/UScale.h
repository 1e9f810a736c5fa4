// UScale: the press effect of a tappable object — it shrinks to 95% while the pointer is down on it and
// returns to full size when the pointer goes up. Content: {"type":"UScale"} (no fields). Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

class UScale : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  static constexpr float kPressedScale = 0.95f;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
};

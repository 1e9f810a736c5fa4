#include "gameplay/IntNumAttr.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/scene/UIText.h"
#include "foundation/GameTools.h"

VOSTREL_COMPONENT(IntNumAttr, "IntNumAttr");

void IntNumAttr::SetTarget(int num, int times) {
  if (num > target) soundPlaying = true;
  target = num;
  if (num < current) {
    current = num;
    SetText(current);
  }
  // A rise of 100 gets 100 / 10 = 10 steps, and one of 1000 is capped at 15.
  const int d = target - current;
  if (times > 0)
    maxCount = times;
  else if (d <= 10)
    maxCount = std::min(d, 15);
  else
    maxCount = std::min(d / 10, 15);
  count = 0;
}

void IntNumAttr::SetText(int r) {
  if (engine::UIText* t = label.Get()) t->text = prestr + GameTools::FormatIndNum(static_cast<int32_t>(r));
}

// Counts only upward; once there, the counting sound may stop.
void IntNumAttr::Update() {
  if (current < target)
    Step();
  else
    soundPlaying = false;
}

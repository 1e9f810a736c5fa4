/*
 * Counts a label up to a target in timed steps. SetTarget fixes the number of steps, and Update
 * moves current by a share of the remaining distance until that number is used up. Init sets
 * current and target alike, so nothing is left to count.
 */
#include "gameplay/IntNumAttr.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Time.h"
#include "engine/scene/UIText.h"
#include "foundation/GameTools.h"

VOSTREL_COMPONENT(IntNumAttr, "IntNumAttr");

void IntNumAttr::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "prestr", prestr);
}

void IntNumAttr::Awake() {
  if (!label) label = GetComponent<engine::UIText>();
}

void IntNumAttr::Init(int amount, const std::string& pre) {
  prestr = pre;
  SetText(amount);
  current = amount;
  target = amount;
  count = maxCount = 0;
}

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

void IntNumAttr::Update() {
  if (current < target) {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    if (now - last_change_time <= kStepTime) return;
    // A target written straight into the field (no SetTarget) leaves no step count: land at once
    // rather than divide by zero.
    if (maxCount <= 0) {
      current = target;
      SetText(current);
      return;
    }
    // With 100 to go in 10 steps, the first adds 10 and the second 90 / 10 = 9.
    current += (target - current) / maxCount;
    count += 1;
    last_change_time = now;
    SetText(current);
    // The shrinking shares never add up to the whole distance, so the last step writes the target
    // itself.
    if (count >= maxCount) {
      current = target;
      SetText(current);
    }
  } else {
    soundPlaying = false;
  }
}

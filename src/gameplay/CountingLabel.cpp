#include "gameplay/CountingLabel.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Time.h"
#include "engine/scene/UIText.h"

template <class T>
void CountingLabel<T>::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "prestr", prestr);
}

template <class T>
void CountingLabel<T>::Awake() {
  if (!label) label = GetComponent<engine::UIText>();
}

template <class T>
void CountingLabel<T>::Init(T amount, const std::string& pre) {
  prestr = pre;
  SetText(amount);
  current = amount;
  target = amount;
  count = maxCount = 0;
}

template <class T>
void CountingLabel<T>::Step() {
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  if (now - last_change_time <= kStepTime) return;
  // No step count: land at once rather than divide by zero.
  if (maxCount <= 0) {
    current = target;
    SetText(current);
    return;
  }
  current += (target - current) / static_cast<T>(maxCount);
  count += 1;
  last_change_time = now;
  SetText(current);
  if (count >= maxCount) {
    current = target;
    SetText(current);
  }
}

template class CountingLabel<int>;
template class CountingLabel<float>;

#include "gameplay/FloatNumAttr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Time.h"
#include "engine/scene/UIText.h"
#include "ui/LanguageManager.h"
#include "engine/core/Texts.h"


VOSTREL_COMPONENT(FloatNumAttr, "FloatNumAttr");


std::string FloatNumAttr::CurrencySign() { return LanguageManager::GetHB(); }

std::string FloatNumAttr::FixedDecimals(float v, int decimals) {
  char buf[96];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t dot = s.find('.');
  std::string whole = dot == std::string::npos ? s : s.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  const bool up = static_cast<int>(frac.size()) > decimals && frac[decimals] >= '5';
  frac.resize(decimals, '0');
  std::string digits = whole + frac;
  if (up) {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        break;
      }
    }
    if (i < 0) digits.insert(digits.begin(), '1');
  }
  std::string out = digits.substr(0, digits.size() - decimals);
  if (decimals > 0) out += engine::Texts::DecimalSeparator() + digits.substr(digits.size() - decimals);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + out;
}

void FloatNumAttr::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "prestr", prestr);
}

void FloatNumAttr::Awake() {
  if (!label) label = GetComponent<engine::UIText>();
}

void FloatNumAttr::Init(float amount, const std::string& pre) {
  prestr = pre;
  SetText(amount);
  current = amount;
  target = amount;
  count = maxCount = 0;
}

void FloatNumAttr::SetTarget(float num) {
  target = num;
  if (num < current) {
    current = num;
    SetText(current);
  }
  maxCount = static_cast<int>(std::min((target - current) / 0.1f, 15.0f));
  count = 0;
  // One step per 0.1 of rise: a smaller rise has no step to take, so it lands at once (a step count
  // of 0 would divide by zero in the count).
  if (maxCount <= 0 && current != target) {
    current = target;
    SetText(current);
  }
}

void FloatNumAttr::SetText(float r) {
  if (engine::UIText* t = label.Get()) t->text = prestr + CurrencySign() + FixedDecimals(r, 2);
}

void FloatNumAttr::Update() {
  if (current == target) return;
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
  if (now - last_change_time <= kStepTime) return;
  if (maxCount <= 0) {  // a target written straight into the field
    current = target;
    SetText(current);
    return;
  }
  current += (target - current) / static_cast<float>(maxCount);
  count += 1;
  last_change_time = now;
  SetText(current);
  if (count >= maxCount) {
    current = target;
    SetText(current);
  }
}

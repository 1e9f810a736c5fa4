#include "gameplay/FloatNumAttr.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Content.h"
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

// Runs while the figure differs from the target, either way.
void FloatNumAttr::Update() {
  if (current != target) Step();
}

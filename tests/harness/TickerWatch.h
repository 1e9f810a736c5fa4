// TickerWatch: watches the lines of a masked news-ticker strip frame by frame and names the first fault a
// player would see: a line standing still inside the strip (a frozen tail), two lines drawn over each
// other, or a text wider than its box (cut off).
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"

namespace engine::test {

class TickerWatch {
 public:
  TickerWatch(RectTransform* strip, std::vector<RectTransform*> lines)
      : strip_(strip), lines_(std::move(lines)), lastX_(lines_.size(), NAN) {}

  // Call once a frame; "" while the strip looks right.
  std::string Check() {
    const float half = strip_->RectSize().x / 2;
    struct Span {
      float lo, hi;
    };
    std::vector<Span> inside;
    for (size_t i = 0; i < lines_.size(); ++i) {
      RectTransform* l = lines_[i];
      UIText* text = l->gameObject()->GetComponent<UIText>();
      const float x = l->anchoredPosition.x, w = l->sizeDelta.x;  // centred anchors: x is the line's centre
      const float was = lastX_[i];
      lastX_[i] = x;
      if (!text || text->text.empty()) continue;
      if (text->PreferredSize().x > w + 0.5f) return "line " + std::to_string(i + 1) + " is cut: \"" + text->text + "\"";
      const Span s{x - w / 2, x + w / 2};
      if (s.hi <= -half || s.lo >= half) continue;  // wholly outside the strip: hidden by its mask
      if (x == was) return "line " + std::to_string(i + 1) + " stands still inside the strip at x " + std::to_string(x);
      for (const Span& o : inside)
        if (s.lo < o.hi && o.lo < s.hi) return "two lines overlap inside the strip";
      inside.push_back(s);
    }
    return {};
  }

 private:
  RectTransform* strip_;
  std::vector<RectTransform*> lines_;
  std::vector<float> lastX_;
};

}  // namespace engine::test

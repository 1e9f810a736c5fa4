// SignLayer: the seven-day check-in panel (check-in group "B"), part of the persistent shell.
//
// Shown and hidden rather than created: the home screen's and the side menu's check-in buttons and the
// home screen's daily automatic opening activate it (GeneralFunction.signLayer). Each UTC+8 day the next
// step (10/30/100/50/150/50/200 fragments) may be claimed once, by a rewarded video (placement Sign);
// after seven claims it is finished for good. The top shows the fragment balance against the 1000 a prize
// costs; "Bg/top/btn_dh" opens the fragment exchange. The bottom strip alternates two ticker lines naming
// the prizes on offer. Main thread only.
//
// Content: {"type":"SignLayer"} on the panel, with "Bg/top/text_process" (Text), "Bg/top/bar" (filled
// Image), "Bg/mid/1".."7" (SignItem tiles), "Bg/mid/btn_sign", "Bg/mid/btn_signed", "Bg/top/btn_dh",
// "Bg/top/btn_back" (Buttons), "Bg/bottom/1" and "Bg/bottom/2" (Texts).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class UIImage;
class UIText;
}  // namespace engine
class SignItem;

class SignLayer : public engine::Component {
 public:
  engine::Ref<engine::UIText> text_process;
  engine::Ref<engine::UIImage> bar_process;
  std::vector<engine::Ref<SignItem>> list;  // day 1..7
  engine::Ref<engine::Button> btn_sign;
  engine::Ref<engine::Button> btn_signed;
  static constexpr std::array<int, 7> signReward = {10, 30, 100, 50, 150, 50, 200};
  int index = 1;  // ticker line, 1 or 2; kept between openings
  engine::TweenRef sequence;

  // Redraws buttons, tiles and the fragment bar from the store.
  void Init();
  // One ticker line across the strip; the next one starts 8 s in.
  void StartScroll();
  // "Bg/mid/btn_sign": "day7_check_ad_watch", then the video that pays OnRewardVideoClose.
  void OnClickSign();
  // The video paid: today's step, then a redraw.
  void OnRewardVideoClose();
  // "Bg/top/btn_dh": the fragment exchange.
  void OnClickDh();
  // "Bg/top/btn_back".
  void OnClickClose();

  // A ticker line: a prize on offer and what it costs.
  static std::string TickerLine();

  // The prize strip: lines cross at this speed (canvas units a second), one after another this far apart.
  static constexpr float kTickerSpeed = 120.0f;
  static constexpr float kTickerGap = 160.0f;
  static constexpr float kTickerEvery = 8.0f;  // a new line at most this often (each draws its prize)

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

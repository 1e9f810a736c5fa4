// FloatBoxLayer: the floating box's offer ("FloatBoxLayer"), opened by FloatBoxController on a tap.
//
// Shows gold or money and the boxes left today ("Tonton video ({left}/30)"). "Bg/btn_ad" watches a video
// (FLOATBOX_Dollar for money, FLOATBOX_Token for gold); when it pays, the box counts as paid today and the
// reward dialog "GetRewardLayer" pays the amount. "Bg/btn_later" and "Bg/btn_close" drop the offer.
// Once 30 boxes were paid today the dialog offers no video. A video that does not pay leaves the offer
// as it was. Main thread only.
//
// Content: {"type":"FloatBoxLayer"} on a dialog with "Bg/text_amount", "Bg/text_title", "Bg/text_desc"
// (Texts), "Bg/icon_token", "Bg/icon_money", "Bg/btn_ad" (Button with the Text "Text"), "Bg/btn_later",
// "Bg/btn_close" (Buttons).
#pragma once
#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class Button;
class GameObject;
class UIText;
}  // namespace engine

class FloatBoxLayer : public LayerBase {
 public:
  static constexpr const char* kOwed = "floating_box";  // the paid box's reward until its dialog pays it
  engine::Ref<engine::UIText> text_amount;
  engine::Ref<engine::UIText> text_title;
  engine::Ref<engine::UIText> text_desc;
  engine::Ref<engine::UIText> text_left;
  engine::Ref<engine::GameObject> icon_token;
  engine::Ref<engine::GameObject> icon_money;
  bool isMoney = false;
  float amount = 0;

  // The controller: what the box holds.
  void Init(bool isMoney, float amount);
  // "Bg/btn_ad": the video for this offer (nothing once today's boxes are used up).
  void OnClickAd();
  // The video paid: counts the box, opens the reward dialog, closes.
  void OnRewardClose();
  // "Bg/btn_later", "Bg/btn_close": the offer is lost.
  void OnClickClose();
  void CloseLayer() override { OnClickClose(); }

  // Boxes that may still be paid today.
  static int LeftToday();

  void Awake() override;

 private:
  engine::Ref<engine::Button> btn_ad_;
};

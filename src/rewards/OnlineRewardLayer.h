// OnlineRewardLayer: the online box's dialog ("OnlineRewardLayer"), opened by OnlineBoxController.
//
// Shows the rolled gold and fragments. "Bg/btn_get" takes the box without a video: 10 gold only (the roll
// is not paid). "Bg/btn_cool" watches a video (placement OnlineReward): the rolled gold and fragments fly
// to the top bar. Either claim counts the box and starts the next countdown; a video that does not pay
// leaves the dialog as it was. Main thread only.
//
// Content: {"type":"OnlineRewardLayer"} on a dialog with "Bg/reward/gold" and "Bg/reward/fragment" (rows,
// each with a Text "text_amount"), "Bg/btn_get" (Button with a label) and "Bg/btn_cool" (Button).
#pragma once
#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class Transform;
class UIText;
}  // namespace engine

class OnlineRewardLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> text_gold;
  engine::Ref<engine::UIText> text_sp;
  engine::Ref<engine::UIText> text_btn;  // nothing writes to it
  engine::Ref<engine::Transform> trans_gold;
  engine::Ref<engine::Transform> trans_sp;
  int gold = 0;
  int sp = 0;

  // The controller: the reward shown; a row shows only when its amount is above 0.
  void Init(int gold, int sp2);
  // "Bg/btn_get": counts the box, pays 10 gold with a two-icon flight, closes.
  void OnClickGet();
  // "Bg/btn_cool": asks for a rewarded video (OnlineReward) that pays OnRewardVideoClose.
  void OnClickCool();
  // The video paid: counts the box, flies the fragments and the gold, hides now, closes when the gold lands.
  void OnRewardVideoClose();

  static constexpr int kFreeGold = 10;
  // The owed rewards of a claimed box, paid when their flights land (or at the next start).
  static constexpr const char* kOwedGold = "online_box_gold";
  static constexpr const char* kOwedFragment = "online_box_fragment";

  void Awake() override;
};

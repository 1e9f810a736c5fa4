// RNeedTokenLayer: the dialog a tap on a tier opens when the token balance is below the tier's price.
// Shows how far the balance is and offers the rewarded video RedeemToken (1005), which pays 5000 tokens,
// 20 claims for the installation. Opened by name ("RNeedTokenLayer") by RedeemLayer::OnClickItem, which
// then calls Init. Closing (any close button, or after a paid video) hides it at once and calls the
// close callback 0.2 s later with false. Main thread only.
#pragma once
#include <functional>

#include "cashout/RedeemBean.h"
#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class UIText;
class UIImage;
}  // namespace engine

class RNeedTokenLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> text_amount, text_process, text_cost, text_adtimes;
  engine::Ref<engine::UIImage> process_bar;
  std::function<void(bool)> callback;

  static constexpr int kReward = 5000;
  static constexpr int kClaims = 20;  // G_Configs RedeemTokenAD

  void Init(const RedeemBean& data, std::function<void(bool)> action);
  // "Bg/ad_enable/btn_ad": the video; paid: +5000 tokens and one claim, then closes.
  void OnClickAd();
  void CloseLayer() override;

  void Awake() override;

 private:
  RedeemBean data_;
};

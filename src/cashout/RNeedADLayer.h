// RNeedADLayer: the dialog a tap on a tier opens when the tokens suffice but the tier's video condition
// is not met. Shows how many more videos are needed and offers the rewarded video RedeemAd (1006),
// 50 claims for the installation; the video itself counts toward the condition. Opened by name
// ("RNeedADLayer") by RedeemLayer::OnClickItem, which then calls Init. Closing as RNeedTokenLayer's.
// Main thread only.
#pragma once
#include <functional>

#include "cashout/RedeemBean.h"
#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class UIText;
class UIImage;
}  // namespace engine

class RNeedADLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> text_amount, text_process, text_limit, text_need, text_adtimes;
  engine::Ref<engine::UIImage> process_bar;
  std::function<void(bool)> callBack;

  static constexpr int kClaims = 50;  // G_Configs RedeemOnlyAD

  void Init(const RedeemBean& data, int real, int limit, std::function<void(bool)> action);
  void OnClickAd();
  void CloseLayer() override;

  void Awake() override;
};

// SpLevelEndLayer: the dialog "SpLevelEnd" at the end of a special level, and BonusTipsLayer, the
// plain message dialogs "SpLevelTipsLayer" (the door is not full yet) and "SpLevelNoChanceLayer"
// (today's special levels are used up).
//
// The end dialog offers one retry for the rewarded video SpLevelAgain (a second chest of the same kind)
// or closes the bonus game; the rewards are already banked, the dialog pays nothing. The special level
// sets clickTrygain and clickGetReward right after InitUI. A second video callback or a second tap
// runs its action once.
// Template: buttons "Bg/tryAgainPanel/btnVideo" (retry by video), "Bg/tryAgainPanel/btnGiveUp" and
// "Bg/btnConfirm" (close). Content: {"type":"SpLevelEndLayer", "tryAgainPanel":{"path":..},
// "btnConfirm":{"path":..}}. Main thread only.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "state/ItemType.h"
#include "ui/DialogLayerManager.h"

class SpLevelEndLayer : public LayerBase {
 public:
  std::function<void()> clickTrygain;
  std::function<void()> clickGetReward;
  engine::Ref<engine::GameObject> tryAgainPanel;
  engine::Ref<engine::GameObject> btnConfirm;
  bool isFirst = false;
  ItemType type = ItemType::Gold;

  // The special level's end: shows the retry offer (tryAgainAble) or the confirm button.
  void InitUI(bool tryAgainAble, ItemType type);
  // The retry button: asks for the SpLevelAgain video.
  void OnClickTryAgain();
  // The retry video was watched: the special level restarts, the dialog closes.
  void OnRewardAdClosed();
  // The give-up and confirm buttons: the special level closes, the dialog closes.
  void OnClickGetReward();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;

 private:
  bool done_ = false;  // an action ran: the dialog is going
};

// A message dialog closed by any of its buttons ("Bg/btnOk", "Bg/btnClose").
class BonusTipsLayer : public LayerBase {
 public:
  void Awake() override;
};

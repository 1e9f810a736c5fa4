// OutOfPowerLayer: the energy dialog — watch a video for VideoGivePowers (10) energy, at most
// PlayerPowerVideoTimes (20) videos per UTC+8 day.
//
// Two dialog templates carry it: "OutOfPower" (type 1: energy ran out when starting a stage or pressing
// Play) and "AddPowerLayer" (type 2: the top bar's add-energy button). The opener creates the dialog through
// DialogLayerManager::CreateLayerByName and calls Init(type) on this component before its first frame.
// A paid video runs the manager's pending confirm action, "later" its pending decline action; the dialog
// clears both when it goes. Main thread only.
//
// Content: {"type":"OutOfPowerLayer", "powerNums":{"path":"./Bg/Reward/Nums"},
//           "videoTimes":{"path":"./Bg/btnWatch/Label"}, "btnWatch":{"path":"./Bg/btnWatch"},
//           "btnLater":{"path":"./Bg/btnLater"}, "btnClose":{"path":"./Bg/btnClose"}}
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "ui/DialogLayerManager.h"

namespace engine {
class GameObject;
class UIText;
class Button;
}  // namespace engine

class OutOfPowerLayer : public LayerBase {
 public:
  engine::Ref<engine::UIText> powerNums;   // "+10"
  engine::Ref<engine::UIText> videoTimes;  // "<string_watch> (left/20)"
  engine::Ref<engine::Button> btnWatch;    // -> OnclickWatchVideo
  engine::Ref<engine::Button> btnLater;    // -> OnClickLater
  engine::Ref<engine::Button> btnClose;    // -> OnClickLater (the corner cross declines too)
  int type = 0;                            // 1: out of energy at a start, 2: from the add button

  // The opener, right after creating the dialog.
  void Init(int type);
  // The watch button: asks for an AddPower video; the reward is paid in OnRewardAdClosed.
  void OnclickWatchVideo();
  // The ad facade, only for a video watched to its reward: +10 stored and displayed energy, one more
  // energy video today, the pending confirm action, then the dialog closes.
  void OnRewardAdClosed();
  // The later and close buttons: closes the dialog and runs the pending decline action.
  void OnClickLater();
  void CloseLayer() override { OnClickLater(); }

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The reward of one energy video of placement type `type` (also paid when the dialog is already gone).
  static void PayEnergyVideo(int type);
  // The energy dialogs' opener for the energy widget below this folder (GameHooks::energyDialogs, bound
  // by the persistent shell): creates dialog `name`; an energy-for-a-video dialog gets Init(type).
  // Null when there is no dialog layer manager or no such dialog.
  static engine::GameObject* OpenDialog(const std::string& name, int type);
};

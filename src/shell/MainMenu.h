// MainMenu: the home screen's menu ("HomeScene"). Shows the level reached, starts play with the Play
// button when energy allows, opens the settings, the cash-out screen, the check-in panel and the
// offerwall, keeps the online-box and check-in buttons live, and opens the check-in panel by itself once
// a day (group "B", not on a day the player has already been in the game scene).
//
// Objects it uses by path under its own object: "BaseScreen/Btns/btn_online/{bg,box,spine,text_time}",
// "BaseScreen/Btns/redeem_btn" (cash-out), "BaseScreen/btn_adjoe" (offerwall),
// "BaseScreen/Btns/btn_sign/redpoint" (the check-in red dot).
// Content: {"type":"MainMenu", "levelLabel":{"path":..}, "guideHand":{"path":..},
//   "redeemGuide":{"path":..}, "signSpine":{"path":..} (an Animator with states "1" and "2"),
//   optionally "guidePower", "guide2Pos"}
// The screen's buttons are bound when the menu is created: "BaseScreen/btn_play" (OnPlayClick),
// "BaseScreen/btn_settings" (OpenSettingUI), "BaseScreen/btn_rate" (RateGame, when the screen has one),
// "BaseScreen/Btns/btn_sign" (OnClickSign), "BaseScreen/Btns/btn_online" (OnClickOnline).
// Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "shell/MenuButtons.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
class UIText;
}  // namespace engine

class MainMenu : public engine::Component {
 public:
  // The latest home menu (the tutorial's first step shows its hand); not cleared when it goes.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<MainMenu> intance;

  engine::Ref<engine::UIText> levelLabel;
  engine::Ref<engine::Transform> redeemGuide;
  engine::Ref<engine::GameObject> guideHand;
  engine::Ref<engine::GameObject> guidePower;  // no logic reads it
  engine::Ref<engine::Transform> guide2Pos;    // no logic reads it
  engine::Ref<engine::Animator> signSpine;
  OnlineBoxButton online;  // img_onlinebg, img_onlinebox, onlineSpine, text_time
  bool onlineCanGet = false;

  // The Play button: "OutOfTimesLayer" with no energy and no energy videos left today, "OutOfPower"
  // (type 1) with no energy, otherwise the game scene. `reducePower` is not used.
  void OnPlayClick(bool reducePower = false);
  // The settings button.
  void OpenSettingUI();
  // The rating button: its click sound only.
  void RateGame();
  // The check-in button: "day7_click", then the check-in panel.
  void OnClickSign();
  // The online-box button: claims the box when it is ready ("countdown_click"); nothing otherwise.
  void OnClickOnline();
  // The offerwall button: "Adjoe_click", then the dialog "AdJoeTipsLayer".
  void OnClickAdJoe();
  // UpdateRedeem: the cash-out pointer while some tier can be cashed out.
  void CheckCanRedeem();
  // UpdateSign: the check-in button's dot and animation.
  void CheckCanSign();
  // UpdateOnlineBox: the online-box button.
  void UpdateOnlineBox();
  // 0.5 s after the menu starts: the daily automatic opening of the check-in panel.
  void CheckAutoOpenSign();
  // The tutorial's first step: shows the hand over the Play button.
  void TriggerGuideHand();

  static constexpr float kAutoSignDelay = 0.5f;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

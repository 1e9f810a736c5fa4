// GameMenuManager: the game scene's side menu — the online-box, check-in and offerwall buttons, shown
// in check-in group "B" once the tutorial is over (they appear the moment it ends). Entering the game
// scene marks the day ("daily_entergame_{day}"), which keeps the home screen from opening the check-in
// by itself that day.
// Objects under its own object: "btn_online" (with "bg", "box", "spine", "text_time"), "btn_sign" (with
// "redpoint" and "spine", an Animator with states "1" and "2"), "btn_adjoe".
// Content: {"type":"GameMenuManager"} (template "GameMenu"). Main thread only.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "shell/MenuButtons.h"

namespace engine {
class Animator;
}

class GameMenuManager : public engine::Component {
 public:
  OnlineBoxButton online;  // img_onlinebg, img_onlinebox, onlineSpine, text_time
  engine::Ref<engine::Animator> signSpine;
  bool onlineCanGet = false;

  // Start and GuideComplete: shows the two buttons (group "B", tutorial done) and redraws them.
  void InitUI();
  // UpdateSign: the check-in button's dot and animation.
  void CheckCanSign();
  // UpdateOnlineBox: the online-box button.
  void UpdateOnlineBox();
  // The online-box button: claims a ready box ("countdown_click").
  void OnClickOnline();
  // The check-in button: "day7_click", then the shell's check-in panel.
  void OnClickSign();
  // The offerwall button: "Adjoe_click", then "AdJoeTipsLayer".
  void OnClickAdJoe();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  bool listening_ = false;
};

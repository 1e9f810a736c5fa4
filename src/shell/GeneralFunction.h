// GeneralFunction: the persistent shell. One instance lives from the loading scene to the end of the
// process and owns the top bar (gold, money and fragment counters, the energy panel, the cash-out tip),
// the entry points of the cash-out screen, the check-in panel and the rating dialog, the double-press
// exit on the back key and the offerwall start-up. Other code reaches it through `intance`.
//
// It sits on the root of the Shell template (content/templates/Shell.json), whose children are
// "TopPanel" (with "PlayerPower", the energy panel), "Dialogs" (the dialog root) and "Toast". A shell
// created while one exists switches its own object off and destroys it at once, so nothing inside the
// copy comes to life. The counters follow the balances through GameHooks::topBar.
// Content: {"type":"GeneralFunction", "goldLabel":{"path":..}, "moneyLabel":{"path":..},
//   "fragmentLabel":{"path":..}, "balancePanel":{"path":..}, "redeemTips":{"path":..},
//   "redeemGuide":{"path":..}, and optionally "redeemLayer", "signLayer", "evaluatelayer", "rightCenterBtn"}
// Main thread only.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
class GameObject;
}  // namespace engine
class IntNumAttr;
class FloatNumAttr;
class BalancePanel;

class GeneralFunction : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<GeneralFunction> intance;

  // ---- configuration (content) ----
  engine::Ref<engine::Transform> redeemLayer;   // the cash-out screen (its own feature places it)
  engine::Ref<engine::Transform> redeemGuide;   // the pointer inviting the player to cash out
  engine::Ref<engine::Transform> signLayer;     // the check-in panel (its own feature places it)
  engine::Ref<IntNumAttr> goldLabel;
  engine::Ref<IntNumAttr> fragmentLabel;        // its parent object is the fragment box
  engine::Ref<FloatNumAttr> moneyLabel;
  engine::Ref<engine::GameObject> evaluatelayer;  // the rating dialog
  engine::Ref<engine::GameObject> redeemTips;     // the cash-out tip beside the money counter
  engine::Ref<engine::GameObject> rightCenterBtn;  // no logic reads it
  engine::Ref<BalancePanel> balancePanel;

  // Game time of the last back-key press that showed the exit toast (no press yet: long ago).
  double EscTime = kNoPress;

  static constexpr double kNoPress = -1e9;
  static constexpr double kExitWindow = 3.0;     // a second press within this many seconds quits
  static constexpr float kExitToastTime = 2.0f;

  // Main menu: opens the check-in panel.
  void ShowSign();
  // Main menu: "cashout_click", then opens the cash-out screen.
  void ShowRedeem();
  // Opens the rating dialog (nothing calls it yet).
  void ShowEvaluateLayer();
  // Play session and wheel: shows or hides the cash-out tip, then redraws the pointer.
  void RedeemTipsShowStatus(bool show);
  // Play session: shows or hides the energy panel ("TopPanel/PlayerPower"), then redraws the pointer.
  void HideOrShowPowerPanel(bool status);
  // UpdateRedeem and the two above: the pointer shows while a cash-out is possible and the tip is up.
  void CheckCanRedeem();
  bool tipsWanted_ = false;  // the screen asked for the cash-out tip (it shows only while one is possible)
  // UpdateFragment and start: the fragment counter counts to the fragment balance.
  void UpdateFragment();
  // Start: lays out the top bar by the check-in A/B group (fragment box, panel size, tip position).
  void InitAB();
  // Start, focus regained in the home or game scene, and the home menu: starts the offerwall SDK.
  void InitAdJoe();
  // Loads `sceneName` at the end of this frame.
  void LoadSceneByName(const std::string& sceneName);
  // The active scene's name.
  std::string LoadedSceneName() const;
  // 1 in "HomeScene", 2 in "GameScene", 3 elsewhere.
  int LoadedSceneNumber() const;
  // The shell's "TopPanel" object (null when the template has none).
  engine::GameObject* TopPanel() const;

  // Top-bar layout of group "B" (the fragment row shown).
  static constexpr float kPanelWidthB = 213.5f;
  static constexpr float kPanelHeightB = 192.4f;

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;
  void OnDestroy() override;

 private:
  bool isCopy_ = false;  // a second shell on its way out: does nothing
};

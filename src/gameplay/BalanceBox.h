// BalanceBox: the treasure box at the bottom of the game screen that holds the level's pickups.
//
// Gold and money hit on a target do not go to the balance at once. The pickup flies into the box
// (FlyReward) and its value is added to the in-box amounts; 0.7 s later a "+" label floats up and the
// box labels redraw. A won level banks the box into the balance (GetBalance(mul), mul 1 or the reward
// dialog's multiple); a restart or a return home empties it without paying (ClearBalance).
//
// The in-box amounts are process-wide (static): they survive a reload of the game scene and are cleared
// only by GetBalance and ClearBalance. The box component itself is one per game scene.
//
// The box's animation (`dragonObj`, an Animator) has three states played by name: "auto" (idle loop),
// "getmoney" (a pickup arrives; back to "auto" when it ends) and "static" (the collect).
//
// Content (component "BalanceBox" in the game scene):
//   {"type":"BalanceBox", "box":{"path":..}, "dragonObj":{"path":..},
//    "goldRewardText":{"template":..}, "moneyRewardText":{"template":..},
//    "currentGoldText":{"path":..}, "currentMoneyText":{"path":..},
//    "goldItem":{"template":..}, "moneyItem":{"template":..}, "flyCurve":{"keys":[[t,v],...]},
//    "particlePos":{"path":..}, "tsf":{"path":..}, "rewardPaticle":{"template":..},
//    "parent":{"path":..}, "collectAudio":{"clip":..}, "textParent":{"path":..}}
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "platform/GameContext.h"
#include "state/ItemType.h"

namespace engine {
class Transform;
class UIText;
}  // namespace engine

class BalanceBox : public engine::Component {
 public:
  // The live box of the game scene: the first one started while no other lives. Reads null once its
  // scene is gone, so the next scene's box registers itself.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<BalanceBox> instance;

  // ---- in-box amounts (process-wide) ----
  // Gold in the box. Pickups (Gold) and the failure flow read it.
  static int inBoxGolds() { return In().golds; }
  // Gold pickups: stores `value`; 0.7 s later a "+difference" label floats up and the labels redraw.
  static void inBoxGolds(int value);
  // The same property under the name the pickups and the play controller use.
  static int inboxGolds() { return In().golds; }
  static void inboxGolds(int value) { inBoxGolds(value); }
  // Money in the box.
  static float inboxMoneys() { return In().moneys; }
  // Money pickups: stores `value`; 0.7 s later a "+" label with the difference to 3 decimals
  // ("0,050") floats up and the labels redraw.
  static void inboxMoneys(float value);

  // ---- configuration (scene content) ----
  engine::Ref<engine::GameObject> box;         // the box object (moved by the collect)
  engine::Ref<engine::GameObject> dragonObj;   // the box's animated picture ("auto", "getmoney", "static")
  std::string goldRewardText;                  // gold "+" floating-label template
  std::string moneyRewardText;                 // money "+" floating-label template
  engine::Ref<engine::UIText> currentGoldText;   // the box's gold label
  engine::Ref<engine::UIText> currentMoneyText;  // the box's money label
  std::string goldItem;                        // gold flying-icon template
  std::string moneyItem;                       // money flying-icon template
  engine::AnimationCurve flyCurve;             // easing of a pickup's flight (empty: OutQuad)
  engine::Ref<engine::Transform> particlePos;  // where the collect particles appear
  engine::Ref<engine::Transform> tsf;          // kept for the layout; no operation reads it
  std::string rewardPaticle;                   // collect particle template
  engine::Ref<engine::Transform> parent;       // container of flying icons
  std::string collectAudio;                    // collect clip
  engine::Ref<engine::Transform> textParent;   // container of the floating labels

  // ---- run-time state ----
  std::string currentClip;  // the clip of dragonObj playing now ("auto", "getmoney", "static")

  // ---- operations ----
  // Gold and Money pickups: an icon of `type` (Gold or Money) flies from world position `vec` to the
  // box in 0.65 s; on arrival the box plays "getmoney" and the icon goes. Changes no amount.
  void FlyReward(engine::Vec2 vec, ItemType type);
  // The in-box setters (0.7 s after a change), Start: redraws the box's two labels.
  void UpdateBalanceInfo();
  // The play controller when a level is won with something in the box: the collect animation and
  // particles; the box comes back 3 s later.
  void CollectBalance();
  // CollectBalance: the particle effect `particle` under the game screen's particle layer at `pos`
  // with the collect sound; ResetPosition 3 s later.
  void PlayParticle(engine::Transform* pos, const std::string& particle);
  // PlayParticle, 3 s later: the box back in its place, idle loop.
  void ResetPosition();
  // The "getmoney" clip's end: back to the "auto" loop.
  void SetBalanceToIdle();
  // The reward dialog's close (via GamePlayManager::OnGameOver): balance += in-box amounts x `mul`;
  // the box empties (no floating labels).
  static void GetBalance(int mul = 1);
  // Restart and every return home from the game scene: empties the box, paying nothing.
  static void ClearBalance();
  // A won level's box waits in the store while its reward dialog is open (the level has already moved
  // on): KeepWonBox writes the in-box amounts there (call it in the same transaction as the level
  // advance); GetBalance clears them in its payout's transaction. BankKeptBox, at start-up, pays a box
  // still kept (the game was closed or killed with the dialog open) at x1 and clears it, so a won level's
  // pickups are never lost and never paid twice.
  static void KeepWonBox();
  static void BankKeptBox();
  static constexpr const char* kKeptGoldKey = "BalanceBox_WonGold";
  static constexpr const char* kKeptMoneyKey = "BalanceBox_WonMoney";

  // ---- engine ----
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Start() override;
  void OnDestroy() override;

  // Layout constants of the collect (local positions in the game screen's canvas).
  static constexpr engine::Vec2 kBoxHome{197, -330};
  static constexpr engine::Vec2 kLabelsHome{199, -396};
  static constexpr engine::Vec2 kBoxCollect{0, -330};
  static constexpr engine::Vec2 kLabelsCollect{0, -396};
  // Where a pickup's flight ends, in scene units (x kWorldUnit for world pixels).
  static constexpr engine::Vec2 kFlyTarget{2.0f, -2.6f};
  static constexpr float kFlyTime = 0.65f;
  static constexpr float kLabelDelay = 0.7f;

 private:
  // Plays clip `name` on dragonObj (loops for "auto").
  void PlayClip(const std::string& name);
  // A delayed "+" label from `tmpl` showing `text` under textParent.
  void SpawnRewardText(const std::string& tmpl, const std::string& text);

  bool listening_ = false;  // the Animator's completion is hooked
  // The box's collected amounts (a slot of the game context: nothing collected in a new game).
  struct Inbox {
    int golds = 0;
    float moneys = 0;
  };
  static Inbox& In() { return GameContext::Current().Get<Inbox>(); }
};

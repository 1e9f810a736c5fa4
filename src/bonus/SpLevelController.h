// SpLevelController: the special level (the crazy chest), a 15-second bonus game over the play screen.
//
// Entered through the play screen's door (GamePlayManager::OnClickSplevelDoor reaches StartSpLevel
// through GameHooks::spLevel). A chest (gold or cash, SpLevelBox) hangs above a cannon; each tap on the
// fire control (Shot) fires a pooled Bullet; each bullet that reaches the chest banks a small amount of
// the chest's kind at once (G_SpRewardConfig tables) and takes one of its 100 hit points. Breaking the
// chest while the timer runs pays the break amount, counted up on the break panel and banked 3.3 s
// later; then the end dialog "SpLevelEnd" offers one retry by video.
//
// The controller sits on an always-present object of the game scene; the special-level screen is its
// child `screen`, shown while a special level is open (showing it is the "activation": the cannon
// closes, "crazychest_enter" is sent, throws pause, the energy panel hides; hiding it undoes that).
//
// Rules kept sound on purpose:
//   - a break counts only when the last hit point is taken while the level runs: a bullet still in
//     flight after the time ran out never breaks the chest, pays no break amount and opens no second
//     end dialog (one end dialog per special level);
//   - the break amount is banked exactly once, whether the 3.3 s banking or GameOver runs first, and
//     also when the screen goes away before it (the player leaves the scene).
//
// Content: {"type":"SpLevelController", "screen":{"path":..}, "bulletPrefab":{"template":"SpBullet"},
//   "paoObj", "bulletPos", "bulletParent", "spBox", "readyPanel", "timerText", "guidePlay", "breakPanel",
//   "processBar", "boxIcon", "btnFire": paths; "fireclip","readyGo","breakClip": clips; "textAddReward": template;
//   "textColor": "#RRGGBB"; "normal","hited": sprites}. Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "state/ItemType.h"

class Bullet;
class SpLevelBox;

namespace engine {
class Animator;
class Button;
class Transform;
class UIImage;
class UIText;
}  // namespace engine

class SpLevelController : public engine::Component {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<SpLevelController> instance;
  static constexpr const char* kOwedBreak = "special_level";  // a broken chest's amount until it is banked

  // ---- configuration ----
  engine::Ref<engine::GameObject> screen;    // the special-level screen (hidden while no level is open)
  std::string bulletPrefab;                  // Bullet template
  engine::Ref<engine::Animator> paoObj;      // the cannon: "close", "open", "idle"
  engine::Ref<engine::GameObject> boxCollider;  // part of the template
  engine::Ref<engine::Transform> bulletPos;  // muzzle
  engine::Ref<engine::Transform> bulletParent;  // the pool
  engine::Ref<SpLevelBox> spBox;
  engine::Ref<engine::GameObject> readyPanel;
  engine::Ref<engine::UIText> timerText;
  std::string fireclip, readyGo;
  std::string breakClip;                      // the chest bursting open
  engine::Ref<engine::GameObject> guidePlay;  // first-run hint
  std::string textAddReward;                  // floating "+reward" text template
  engine::Color textColor{1, 0.35f, 0.3f, 1};  // timer colour in the last 5 s
  engine::Ref<engine::GameObject> breakPanel;  // break count-up (a Text inside)
  engine::Ref<engine::UIImage> processBar;     // the chest's hit points
  engine::Ref<engine::UIImage> boxIcon;
  std::string normal, hited;                   // chest icon sprites
  engine::Ref<engine::Button> btnFire;         // the fire control (calls Shot)

  // ---- run-time state ----
  bool isStart = false;       // shooting allowed; the timer runs
  engine::Ref<Bullet> currentBullet;
  float time = 0;             // seconds left
  ItemType gameType = ItemType::Gold;
  bool tryAgainAble = true;
  int currentLife = 0;        // chest hit points left
  engine::Ref<engine::GameObject> breakObj;  // the break animation of the current chest kind
  bool isGuide = false;       // the first-ever run; stays set for the controller's life

  // The door (through GameHooks::spLevel) and the end dialog's retry: opens and starts a special level
  // with a chest of `type`; a retry (isTryAgain) offers no further retry.
  void StartSpLevel(ItemType type, bool isTryAgain);
  // The fire control: fires the next pooled bullet (ignored unless isStart).
  void Shot();
  // A bullet's callback: hides it and puts it back under the pool.
  void ReclaimBullet(engine::Transform* trans);
  // The chest, for one bullet that reached it.
  void AddReward();
  // fill = currentLife / SplevelBoxLife.
  void UpdateProcessBar();
  // Floating "+value" text at a random spot.
  void RandomAPos2SpawnText(float value, ItemType type);
  // Break count-up on `txt` (units of 100 gold or 0.2 cash) over 1 s.
  engine::Routine BreakBoxRewardAni(float value, engine::Ref<engine::UIText> txt);
  // End of the special level (timer out, or 3.3 s after the break): the end dialog (once per level).
  void GameOver();
  // The end dialog's collect: closes the special-level screen.
  void CloseSpLevel();

  // Open (the screen is shown) and the break amount still to bank (tests, the bot).
  bool IsOpen() const;
  bool BreakPending() const { return breakPending_; }
  // The timer's text for `t` seconds left: "15s", "9s", "8.9s".
  static std::string TimerTextFor(float t);
  // The lucky wheel from its template (the play screen asks through GameHooks::spLevel).
  static engine::GameObject* OpenWheel(const std::string& name, engine::Transform* parent);

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine ReadySequence();
  engine::Routine TimerSequence();
  engine::Routine BreakSequence();
  void ShowScreen(bool on);
  void ShowTime();
  void PayBreakReward();
  void OweBreakReward();
  void HitReward();
  void StopSequences();

  float breakReward_ = 0;
  bool breakPending_ = false;  // broken; the break amount is not banked yet
  bool endShown_ = false;      // the end dialog of this special level has been opened
  bool screenShown_ = false;
};

// GamePlayManager: the controller of the game scene ("GameScene").
//
// One per game scene; every gameplay component reaches it through `instance`. It runs the play: a level
// is `totalStage` stages of one rotating target each, the last one a boss. It picks and spawns the
// target of each stage and fits it to the screen, keeps one knife loaded at the launch point, turns a
// tap into a throw, advances the stage when a target is cleared, plays the boss banners, hands the
// level's collected rewards to the level reward dialog and the lucky wheel, then starts the next level
// in the same scene. It also owns the lives, the failure and the ten-second continue offer, the stage
// label and icons, and the special-level progress credited by sticking knives and stars.
//
// Sections of the implementation:
//   GamePlayManager.cpp         content, lifecycle, stage set-up, target choice, knife supply, throws,
//                               stage advance, boss banners, level end, restart and home, label
//   GamePlayManagerFailure.cpp  hearts, failure, continue offer and its countdown, energy check
//   GamePlayManagerSpLevel.cpp  special-level progress of knife hits and stars, door pop-ups
//
// Content (component "GamePlayManager" in content/scenes/GameScene.json): template fields take template
// names ({"template":"Knife"} or a bare string), lists of them take lists; scene objects and components
// take {"path":...}; sprites {"sprite":...}; clips {"clip":...}; colours "#RRGGBB". The reward-count
// tables are lists of {"name":..., "rewardConfig":[{"Weight":..,"RewardCount":..,"RewardType":..}]}.
// The boss tables are lists of {"Bossname":..., "BossPrefab":{"template":...}}.
// Main thread only.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "gameplay/BossRecords.h"
#include "state/LevelData.h"

class Circle;
class Knife;
class SpLevelController;
struct CircleConfig;

namespace engine {
class Button;
class UIImage;
class UIText;
class Transform;
}  // namespace engine

class GamePlayManager : public engine::Component {
 public:
  GamePlayManager();
  ~GamePlayManager() override;

  // The first controller created; a later one does not replace it while it lives. Reads null once its
  // scene is gone, so the next game scene's controller takes the place.
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<GamePlayManager> instance;

  // ---- configuration (scene content; read, never written) ----
  engine::Ref<SpLevelController> spLevel;     // the special level (bound once that component exists)
  engine::Ref<engine::GameObject> spLevelDoor;  // the special-level door; shown at each stage set-up
  engine::Ref<engine::GameObject> oneAni;       // "+1" pop-up of the door
  engine::Ref<engine::GameObject> doubleAni;    // "+2" pop-up of the door
  std::vector<std::string> circlePrefabs;       // normal stages of levels 11+, by stage
  std::vector<CircleConfig> circleRewardConfigs;  // reward-count tables of normal targets (3 money bands)
  std::vector<CircleConfig> bossRewardConfigs;    // reward-count tables of boss targets (3 money bands)
  std::vector<Bosses> BossPrefabs;              // boss looks and names
  std::vector<Bosses> BossConfigPrefabs;        // boss difficulty sources, levels 9+
  std::vector<BossLevelConfig> bossLevelConfig;  // level bands choosing a BossConfigPrefabs entry
  std::vector<LevelData> LevelStages;           // the level table
  std::vector<std::string> pre10BossConfigs;    // boss difficulty sources, levels 2..8 (entry level - 2)
  std::vector<std::string> pre10StageConfigs;   // normal stages of levels 2..10, four per level
  engine::Ref<engine::Transform> circleSpawnPoint;  // parent and position of every target
  float circleWidthByScreen = 0.5f;             // target width as a fraction of the visible width
  std::string GuideCircle;                      // level 1 normal stages
  std::string GuidBoss;                         // level 1 boss
  std::string knifePrefab;                      // the knife template
  engine::Ref<engine::Transform> KnifeSpawnPoint;  // launch point; the loaded knife is its only child
  std::string boomPrefab, goldPrefab, moneyPrefab, spStarPrefab;  // rim pickups
  engine::Ref<engine::GameObject> lifeCenter;   // heart icons, children named "1", "2", ...
  engine::Ref<engine::GameObject> loseHeart;    // heart-loss animation
  std::string lifeGreen, lifeRed;               // heart sprites: lost, kept
  engine::Ref<engine::UIText> lblStage;         // stage label
  std::vector<engine::Ref<engine::UIImage>> stageIcons;  // one per normal stage, then the boss icon
  engine::Color stageIconActiveColor = engine::Color::White();
  engine::Color stageIconNormalColor{0.45f, 0.45f, 0.5f, 1};
  std::string bossFightStart, bossFightEnd;     // banner templates
  std::vector<std::string> bossFightStartSounds, bossFightEndSounds;  // banner clips
  std::string doubleHit;                        // knife-hit clip when the hit counts double
  std::string wheelGame;                        // lucky wheel template ("" or missing: no wheel)
  engine::Ref<engine::GameObject> adsShowView;  // the continue view
  engine::Ref<engine::UIImage> timeImage;       // countdown ring (filled image)
  engine::Ref<engine::UIText> timeText;         // countdown digits
  std::string levelFaildAudio;                  // failure clip
  std::string gameOverLayer;                    // level reward dialog template
  engine::Ref<engine::GameObject> rubbishCenter;  // parent of knives that bounced off
  engine::Ref<engine::GameObject> guideParent;  // parent of the tutorial overlays and the reward dialog
  engine::Ref<engine::Transform> canvasDown;    // parent of the banners and the wheel
  engine::Ref<engine::Transform> canvasParticle;  // parent of reward particles
  std::string oneAniTemplate, doubleAniTemplate;  // templates the door's "+1"/"+2" pop-ups are copied from
  engine::Ref<engine::Button> btnHome;          // the play screen's home button (BackToHome)
  engine::Ref<engine::Button> btnContinue;      // the continue view's video button (ShowAds)
  engine::Ref<engine::Button> btnGiveUp;        // the continue view's give-up button (RestartGame(true))

  // ---- run-time state ----
  std::string currentBossName;        // the label during the boss stage
  engine::Ref<Circle> currentCircle;  // the target of the current stage
  engine::Ref<Knife> currentKnife;    // the last knife loaded
  bool isPauseThrow = false;          // the special level covers the screen: no throws, no door
  bool stageLabelHeld_ = false;       // a won level's dialogs are up: the label keeps the finished level
  bool spDoorLock = false;            // door blocked; cleared at each stage set-up
  // Knives loaded for the current target, counting the one at the launch point; one less for each
  // knife lost to a knife-on-knife hit that did not end the attempt, and for a continue.
  int totalSpawnKnife = 0;
  engine::Ref<engine::GameObject> bossEnd;     // boss-defeated banner until the wheel ends
  engine::Ref<engine::GameObject> wheelLayer;  // the wheel while open
  engine::RoutineId currentShowingAdsPopup = 0;  // the running continue countdown (0: none)
  bool adShowing = false;  // the continue video is open: the countdown holds and the button is inert

  // ---- play session ----
  // The scene start.
  void StartGame();
  // Sets up the current stage. Called 0.1 s after a normal stage is cleared, by the boss start banner,
  // by WheelGameEnd and by the energy dialog's yes action.
  void SetupGame();
  // SetupGame: spawns and fits the target of the current stage.
  void SpawnCircle();
  // SpawnCircle (and tests): the target template of `stage` of `level` with `totalStage` stages. For a
  // boss of level 2 or above it draws the boss (GetBossResIndexByLevel) into *bossIndex; else -1.
  std::string CircleTemplateFor(int level, int stage, int totalStage, int* bossIndex);
  // SetupGame, each throw, a continue: loads one knife once the launch point is empty (start it with
  // StartCoroutine).
  engine::Routine GenerateKnife();
  // The per-frame throw check: true when the pointer is over any UI element.
  static bool IsPointerOverGameObject();
  // The cleared target, when its burst has finished.
  void NextLevel();
  // NextLevel (before the boss stage), ContinueByGuide: the boss banner, then SetupGame.
  engine::Routine OnBossFightStart();
  // NextLevel after a boss: the boss-defeated banner, collect animation, the level reward dialog.
  engine::Routine OnBossFightEnd();
  // The level reward dialog when closed: banks the collected rewards times `mul`, opens the wheel.
  void OnGameOver(int mul = 1);
  // The wheel result dialog: closes the wheel and ends it.
  void WeelGameOver();
  // WeelGameOver, the wheel's own end (or OnGameOver when there is no wheel): next level's stage 1.
  void WheelGameEnd();
  // The continue view's give-up button (isClick true) and the countdown's end (false): reloads the scene.
  void RestartGame(bool isClick = true);
  // The home button of the play screen.
  void BackToHome();
  // SpawnCircle: 0-based index into BossPrefabs of the boss of `level`; draws from the boss cycle past
  // the table's end.
  int GetBossResIndexByLevel(int level);
  // The boss target at its start: 0-based index into BossConfigPrefabs by the level bands (may lie past
  // the array; the boss then keeps its own difficulty).
  int GetBossConfigIndexByLevel(int level) const;
  // The Stage and Level setters, SpawnCircle: redraws the stage label and icons.
  void UpdateLable();

  // ---- the knife supply and lives: knives and bombs report, this decides ----
  // Knife, after a flying knife hit a stuck one and spun away: one life. The last life ends the attempt
  // (GameOver at once); otherwise the target counts the lost knife and it goes back to the supply.
  // Works without a play controller (the life is still taken).
  static void OnKnifeHitKnife();
  // Boom, after `knife` (may be null) passed through it: one life. The last life ends the attempt
  // (GameOver 0.3 s later); otherwise a last knife of the supply that had not stuck goes back to it, so
  // the target can still burst. Earlier bomb knives stay used.
  static void OnBoomHit(Knife* knife);

  // ---- lives, failure and continue ----
  // The CurrentLife setter: redraws the hearts and the energy figure.
  void UpdateLife();
  // The CurrentLife setter when lives drop: the heart-loss animation (once per 0.5 s).
  void LoseHeartAni();
  // A knife hit or a bomb took the last life (isGameOver already set): the continue offer 0.5 s later.
  void GameOver();
  // Whether another stage may be played; when not, it has opened the out-of-videos dialog.
  bool HavePower2Continue();
  // GameOver: the continue view with its 10 s countdown; kept in currentShowingAdsPopup.
  engine::Routine showAdPopup();
  // The continue view's video button.
  void ShowAds();
  // The continue video was watched to its reward: one life back, same stage, same knife.
  void OnRewardAdClosed();
  // A control of the tutorial screens: the boss banner and the current stage's set-up.
  void ContinueByGuide();
  // Interstitial pacing check (nothing in the game calls it): resets the level-times counter.
  void TryShowInterVideo();

  // ---- special-level progress and the door ----
  // A sticking knife that did not pass through a bomb: credits progress; true when it counted double.
  bool OnKnifeHit();
  // Whether a sticking knife counts double now.
  bool KnifeHitDoubule();
  // A star hit by a knife: flies it to the door, then credits 10 progress points.
  void OnHitStar(engine::GameObject* obj);
  // SpLevelDoorAni: the "+1" (t = 1) or "+2" pop-up at the door, gone 1 s later.
  void SpawnAddText(int t);
  // OnKnifeHit: progress feedback at the door (pop-up, then the door redraw).
  void SpLevelDoorAni(int t);
  // The PlayerSpLevelPro setter, the start of an attempt: redraws the door (nothing without a door).
  void UpdateSplevelDoor();
  // The door's button: the no-chance or not-full dialog, or counts today's entry and starts the special
  // level (GameHooks::spLevel); the first entry is the guided cash run.
  void OnClickSplevelDoor();

  // ---- engine ----
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  // The tap is read before the frame's physics steps, so the thrown knife moves in the frame of the tap.
  void EarlyUpdate() override;
  void OnDestroy() override;

 private:
  // Drops the collected rewards, loads "HomeScene", hides the cash-out tips and shows the stored energy.
  void GoHome();
  // Stops the continue countdown, if one runs.
  void StopAdPopup();
  // The door chest's animation `state` ended: "+1"/"+2" redraw the door.
  void DoorAnimationEnded(const std::string& state);
  // The pointer is down on the continue button now (its click comes on release).
  bool ContinuePressed() const;
  // Whether the continue video asked for by ShowAds is still on screen.
  static bool RespawnVideoOpen();
  // A lost knife or a continue: one knife back to the supply, the counter redrawn.
  void ReturnKnife();
  // The last life went: marks the attempt failed and opens the continue offer after `delay` seconds.
  void EndAttempt(float delay);
  bool loseHeartShowing_ = false;
};

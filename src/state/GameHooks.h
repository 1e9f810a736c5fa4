// GameHooks: where the state services reach scene components and services that live in other folders.
//
// The one way a folder reaches a party that sits above it in src/LAYERS: the state services (GameManager,
// PlayerInfo, GCache) reach the scene and the analytics, the energy widget its dialogs, the play screen
// the top bar and the bonus screens. A party of the same folder or of a folder below is called directly.
// Each outside party fills in its group of callables when it comes to life (a component's Awake) and
// releases it when it goes (OnDestroy).
//
// The game needs every hook: Missing(scope) names the empty ones, and the start-up refuses to run with
// one (the process groups once the first scene is up, the game-scene groups when the game scene is).
// Outside those times (between scenes, a test's partial world) an empty callable is skipped.
//
//   GameHooks::playSession = {...}; GameHooks::playSession->owner = this;  // GamePlayManager::Awake
//   GameHooks::Release(GameHooks::playSession, this);                      // GamePlayManager::OnDestroy
//
// Release only clears a group its caller still owns, so a new scene's component that registered first is
// not cleared by the old one's late destroy. The groups are the game context's (GameHookGroups): a new
// game starts with every hook empty. A group is reached with "->" (GameHooks::topBar->SetGoldTarget).
// Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/GameContext.h"
#include "state/ItemType.h"
#include "state/LevelData.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The play controller of the game scene.
struct PlaySessionHooks {
  const void* owner = nullptr;
  std::function<void()> UpdateLable;        // redraw the stage label (Stage, Level written)
  std::function<void()> LoseHeartAni;       // heart-loss animation (CurrentLife lowered)
  std::function<void()> UpdateLife;         // redraw the hearts (CurrentLife written)
  std::function<void()> UpdateSplevelDoor;  // redraw the special-level door (PlayerSpLevelPro written)
  std::function<const std::vector<LevelData>&()> LevelStages;  // the level table
};

// The persistent top bar (the shell's GeneralFunction): the counting labels, the cash-out tip, the
// energy panel and the bar itself, for the state services and the play screen.
struct TopBarHooks {
  const void* owner = nullptr;
  std::function<void(float)> SetMoneyTarget;      // moneyLabel.SetTarget(money)
  std::function<void(int)> SetGoldTarget;         // goldLabel.SetTarget(gold, 0)
  std::function<void(bool)> RedeemTipsShowStatus;  // the cash-out tip beside the money counter
  std::function<void(bool)> HideOrShowPowerPanel;  // the energy panel ("TopPanel/PlayerPower")
  std::function<engine::GameObject*()> TopPanel;   // the bar's own object (may return null)
};

// The energy dialogs, for the energy widget below them: opens dialog `name` ("AddPowerLayer",
// "OutOfPower", "OutOfTimesLayer") and hands an energy-for-a-video dialog its placement `type`
// (OutOfPowerLayer::Init). Returns the dialog, null when it cannot open.
struct EnergyDialogHooks {
  const void* owner = nullptr;
  std::function<engine::GameObject*(const std::string& name, int type)> Open;
};

// Analytics and attribution. Sending an event never changes game behaviour.
struct AnalyticsHooks {
  const void* owner = nullptr;
  std::function<void(const std::string&)> SendEvent;   // a bare event name to every analytics sink
  std::function<void(const std::string&)> AddedGold;   // lifetime gold milestone ("total_gold_" + text)
  std::function<void(const std::string&)> AddedMoney;  // lifetime money milestone ("total_chip_" + text)
  std::function<std::string()> AFID;                   // the attribution SDK's device id, read live
};

// The start-up sequence.
struct StartupHooks {
  const void* owner = nullptr;
  std::function<bool()> isNewUser;  // true during the very first launch of the installation
};

// The rating dialog (EvaluationDialog): Open shows it when the rating rule allows (no finish action).
// The play session calls it at level 4, the lucky wheel's close button above level 4.
struct RatingHooks {
  const void* owner = nullptr;
  std::function<void()> Open;
};

// The main camera, for the world size the play session lays out in.
struct MainCameraView {
  float orthographicSize = 0;  // half the visible height in world units
  int pixelWidth = 0;
  int pixelHeight = 0;
};
struct CameraHooks {
  const void* owner = nullptr;
  std::function<MainCameraView()> mainCamera;  // null: no main camera
};

// The bonus folder's screens over the play screen (filled by its special-level controller, which every
// game scene carries): the door starts a special level or shows why it cannot yet, and the won boss
// level opens the lucky wheel. The bonus folder knows its own dialogs and what a wheel is.
struct SpLevelHooks {
  const void* owner = nullptr;
  std::function<void(ItemType type, bool isTryAgain)> StartSpLevel;  // open and start a special level
  // The door while it is not ready: no entries left today (true), or the bar not yet full (false).
  std::function<void(bool noEntriesLeft)> OpenDoorTip;
  // The lucky wheel from template `name` under `parent`; null when it cannot open (the level goes on).
  std::function<engine::GameObject*(const std::string& name, engine::Transform* parent)> OpenWheel;
};

// Every group of hooks (a slot of the game context).
struct GameHookGroups {
  PlaySessionHooks playSession;
  TopBarHooks topBar;
  AnalyticsHooks analytics;
  StartupHooks startup;
  CameraHooks camera;
  EnergyDialogHooks energyDialogs;
  SpLevelHooks spLevel;
  RatingHooks rating;
};

class GameHooks {
 public:
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::playSession> playSession{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::topBar> topBar{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::analytics> analytics{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::startup> startup{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::camera> camera{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::energyDialogs> energyDialogs{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::spLevel> spLevel{};
  static constexpr GameContextField<GameHookGroups, &GameHookGroups::rating> rating{};

  // A party going away: clears `group` when `owner` still owns it.
  template <auto M>
  static void Release(const GameContextField<GameHookGroups, M>& group, const void* owner) {
    if (group->owner == owner) group = {};
  }
  // Tests and a fresh world: every hook empty.
  static void ClearAll() { GameContext::Current().Reset<GameHookGroups>(); }
  // Where a group is filled: for the whole process once the first scene is up (services, shell), or by
  // the game scene's components.
  enum class Scope { Process, GameScene };
  // The empty callables among the groups of `scope`, as "group.callable".
  static std::vector<std::string> Missing(Scope scope) {
    std::vector<std::string> out;
    auto need = [&out](bool filled, const char* name) {
      if (!filled) out.push_back(name);
    };
    if (scope == Scope::Process) {
      need(bool(analytics->SendEvent), "analytics.SendEvent");
      need(bool(analytics->AddedGold), "analytics.AddedGold");
      need(bool(analytics->AddedMoney), "analytics.AddedMoney");
      need(bool(analytics->AFID), "analytics.AFID");
      need(bool(startup->isNewUser), "startup.isNewUser");
      need(bool(topBar->SetMoneyTarget), "topBar.SetMoneyTarget");
      need(bool(topBar->SetGoldTarget), "topBar.SetGoldTarget");
      need(bool(topBar->RedeemTipsShowStatus), "topBar.RedeemTipsShowStatus");
      need(bool(topBar->HideOrShowPowerPanel), "topBar.HideOrShowPowerPanel");
      need(bool(topBar->TopPanel), "topBar.TopPanel");
      need(bool(energyDialogs->Open), "energyDialogs.Open");
      need(bool(rating->Open), "rating.Open");
    } else {
      need(bool(playSession->UpdateLable), "playSession.UpdateLable");
      need(bool(playSession->LoseHeartAni), "playSession.LoseHeartAni");
      need(bool(playSession->UpdateLife), "playSession.UpdateLife");
      need(bool(playSession->UpdateSplevelDoor), "playSession.UpdateSplevelDoor");
      need(bool(playSession->LevelStages), "playSession.LevelStages");
      need(bool(camera->mainCamera), "camera.mainCamera");
      need(bool(spLevel->StartSpLevel), "spLevel.StartSpLevel");
      need(bool(spLevel->OpenDoorTip), "spLevel.OpenDoorTip");
      need(bool(spLevel->OpenWheel), "spLevel.OpenWheel");
    }
    return out;
  }

  // Shorthand for the state services: sends `name` when an analytics sink is hooked in.
  static void SendEvent(const std::string& name) {
    if (analytics->SendEvent) analytics->SendEvent(name);
  }
};

// GameHooks: where the state services reach scene components and services that live in other folders.
//
// The one way a folder reaches a party that sits above it in src/LAYERS or may be missing in a run: the
// state services (GameManager, PlayerInfo, GCache) reach the scene and the analytics, the energy widget
// its dialogs, the play screen the top bar, and the shell the features built beside it (cash-out rules,
// online box, settings screen, offerwall). Each outside party fills in its group of callables when it
// comes to life (a component's Awake) and releases it when it goes (OnDestroy). A null callable means
// "that party does not exist": the hook is skipped and the caller carries on without it.
//
//   GameHooks::playSession = {...}; GameHooks::playSession.owner = this;   // GamePlayManager::Awake
//   GameHooks::Release(GameHooks::playSession, this);                      // GamePlayManager::OnDestroy
//
// Release only clears a group its caller still owns, so a new scene's component that registered first is
// not cleared by the old one's late destroy. Main thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "state/ItemType.h"
#include "state/LevelData.h"

namespace engine {
class GameObject;
}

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

// The energy recovery timer of the top bar. A null StartATimer means no timer instance exists.
struct EnergyTimerHooks {
  const void* owner = nullptr;
  std::function<void()> StartATimer;  // starts the recovery loop unless it already runs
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

// What the online-box button draws.
struct OnlineBoxState {
  int leftTime = 0;     // seconds before the current box may be opened
  int currentMax = 0;   // full length of the current countdown, seconds
  bool enable = false;  // fewer than 20 boxes opened today
};

// The shell's doors to features built beside it. A missing feature leaves its entry neutral (no cash-out
// pointer, the online-box button unchanged) and a tap on it does nothing.
struct CashoutHooks {
  const void* owner = nullptr;
  std::function<bool()> CanRedeem;  // some tier can be cashed out now (RedeemConfig::CanRedeem)
};
struct OnlineBoxHooks {
  const void* owner = nullptr;
  std::function<OnlineBoxState()> State;  // the controller's countdown and daily state
  std::function<void()> GetOneReward;     // the claim of a ready box
  std::function<void()> Setup;            // once per launch, from the loading scene
  std::function<void()> Init;             // (OnlineBoxController::Setup / Init)
};
struct SettingsHooks {
  const void* owner = nullptr;
  std::function<void()> ShowSetting;  // opens the settings screen (SettingUI.intance.showUI())
};
struct OfferwallHooks {
  const void* owner = nullptr;
  // The offerwall SDK start with the attribution id (OVUtils::InitAdjoe(afid, offerwall key)).
  std::function<void(const std::string& afid)> InitAdjoe;
};

// The special level of the bonus folder: the play screen's door starts it.
struct SpLevelHooks {
  const void* owner = nullptr;
  std::function<void(ItemType type, bool isTryAgain)> StartSpLevel;  // open and start a special level
};

class GameHooks {
 public:
  static inline PlaySessionHooks playSession;
  static inline TopBarHooks topBar;
  static inline EnergyTimerHooks energyTimer;
  static inline AnalyticsHooks analytics;
  static inline StartupHooks startup;
  static inline CameraHooks camera;
  static inline EnergyDialogHooks energyDialogs;
  static inline CashoutHooks cashout;
  static inline OnlineBoxHooks onlineBox;
  static inline SettingsHooks settings;
  static inline OfferwallHooks offerwall;
  static inline SpLevelHooks spLevel;
  static inline RatingHooks rating;

  // A party going away: clears `group` when `owner` still owns it.
  template <class Group>
  static void Release(Group& group, const void* owner) {
    if (group.owner == owner) group = Group{};
  }
  // Tests and a fresh world: every hook empty.
  static void ClearAll() {
    playSession = {};
    topBar = {};
    energyTimer = {};
    analytics = {};
    startup = {};
    camera = {};
    energyDialogs = {};
    cashout = {};
    onlineBox = {};
    settings = {};
    offerwall = {};
    spLevel = {};
    rating = {};
  }
  // Shorthand for the state services: sends `name` when an analytics sink is hooked in.
  static void SendEvent(const std::string& name) {
    if (analytics.SendEvent) analytics.SendEvent(name);
  }
};

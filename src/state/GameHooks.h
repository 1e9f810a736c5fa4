// GameHooks: where the state services reach scene components and services that live in other folders.
//
// The state services (GameManager, PlayerInfo, GCache) must work with no scene at all, so they never
// include gameplay, shell or native headers. Instead each outside party fills in its group of callables
// when it comes to life (a component's Awake) and releases it when it goes (OnDestroy). A null callable
// means "that party does not exist": the hook is skipped and the stored value is written regardless.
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

#include "state/LevelData.h"

// The play controller of the game scene.
struct PlaySessionHooks {
  const void* owner = nullptr;
  std::function<void()> UpdateLable;        // redraw the stage label (Stage, Level written)
  std::function<void()> LoseHeartAni;       // heart-loss animation (CurrentLife lowered)
  std::function<void()> UpdateLife;         // redraw the hearts (CurrentLife written)
  std::function<void()> UpdateSplevelDoor;  // redraw the special-level door (PlayerSpLevelPro written)
  std::function<const std::vector<LevelData>&()> LevelStages;  // the level table
};

// The persistent top bar: start the counting labels toward a new balance.
struct TopBarHooks {
  const void* owner = nullptr;
  std::function<void(float)> SetMoneyTarget;  // moneyLabel.SetTarget(money)
  std::function<void(int)> SetGoldTarget;     // goldLabel.SetTarget(gold, 0)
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

class GameHooks {
 public:
  static inline PlaySessionHooks playSession;
  static inline TopBarHooks topBar;
  static inline EnergyTimerHooks energyTimer;
  static inline AnalyticsHooks analytics;
  static inline StartupHooks startup;
  static inline CameraHooks camera;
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
    rating = {};
  }
  // Shorthand for the state services: sends `name` when an analytics sink is hooked in.
  static void SendEvent(const std::string& name) {
    if (analytics.SendEvent) analytics.SendEvent(name);
  }
};

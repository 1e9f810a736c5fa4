// PowerTimeManager: the energy recovery timer and the top bar's energy widget.
//
// Stored energy (GameManager::PlayerPower) recovers one point every PlayerPowerRecoverTime (900) seconds of
// wall-clock time up to MaxPlayerPower (25), also while the game is closed: each pass of the recovery loop
// credits every whole period since the stored recovery start ("PowerRecoverStartTime") and moves that start
// on by exactly the periods credited, so the remainder counts toward the next point. A recovery start in
// the future (the clock was set back) is treated as now, so a player cannot lose recovery to it.
//
// The widget sits on the persistent top bar ("TopPanel/Power" of the shell): the displayed energy figure,
// a bar of displayed / 25, the countdown to the next point (hidden while nothing recovers) and the
// add-energy button, shown on the home screen only while the stored energy is 4 or less.
// The most recently created instance is `instance`: the energy recovery the wallet finds, which starts the
// loop whenever a commit drops the energy. Main thread only.
//
// Content: {"type":"PowerTimeManager", "timeText":{"path":"./Time"}, "powerNums":{"path":"./Nums"},
//           "powerBar":{"path":"./Bar/Fill"}, "btnAddPower":{"path":"./Add"}}   (each field optional)
#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "state/Wallet.h"

namespace engine {
class UIText;
class UIImage;
class Button;
}  // namespace engine

class PowerTimeManager : public engine::Component, public Wallet::EnergyRecovery {
 public:
  // static: a weak handle to the one live object (null once gone); cleared by the app reset
  static inline engine::Ref<PowerTimeManager> instance;

  engine::Ref<engine::UIText> timeText;     // countdown "MM:SS" to the next point
  engine::Ref<engine::UIText> powerNums;    // displayed energy, plain decimal
  engine::Ref<engine::UIImage> powerBar;    // filled image: displayed / 25
  engine::Ref<engine::Button> btnAddPower;  // opens the energy dialog
  bool isWorking = false;                   // the recovery loop runs

  // The wallet (through `instance`) after every energy drop, and the widget itself when it becomes active:
  // starts the recovery loop unless it runs; at exactly 25 stored it hides the countdown instead.
  void StartATimer();
  void OnEnergyDropped() override { StartATimer(); }
  // The loop: refreshes the widget, then shows `dt` seconds as the countdown (0 hides it).
  void UpdateTimeLabel(int64_t dt);
  // Anyone who changed the displayed or stored energy: redraws figure, bar and the add button.
  void UpdatePlayerPowerDisplay();
  // The add button: "AddPowerLayer" while energy videos are left today, else "OutOfTimesLayer".
  void OnClickAddPower();

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine RecoveryLoop();
  // One pass of the loop; false when the loop ends (energy at the cap).
  bool RecoveryPass();
};

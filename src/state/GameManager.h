// GameManager: the game-wide state facade.
//
// In-memory values of the running game (stage, lives, displayed energy, game-over flag, interstitial
// pacing) and the persistent values (energy, gold, money, level, settings, special-level progress,
// tutorial steps) as get/set pairs. The setters carry the side effects the game relies on: labels
// refreshed, UpdateRedeem dispatched, lifetime milestones tracked, the energy timer started. Those reach
// scene components through GameHooks and are skipped when the component does not exist; the value is
// stored regardless. Nothing is cached: every read goes to the store. Main thread only.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/GameContext.h"
#include "state/ItemType.h"
#include "state/LevelData.h"
#include "state/Wallet.h"

// The run's in-memory values (a slot of the game context; a new game starts them afresh).
struct GameRunState {
  bool isGameOver = false;
  int interstitialFc = 2;
  std::string selectedKnifeTemplate;
  int stage = 0;
  int currentLife = 0;
  int levelTimes = 0;
  int playerPowerDisplay = 0;
};

class GameManager {
 public:
  // ---- in-memory state (process lifetime; never saved) ----
  // (the game context's GameRunState)
  // the current attempt failed: no knife is thrown or spawned
  static constexpr GameContextField<GameRunState, &GameRunState::isGameOver> isGameOver{};
  // level times at which the interstitial pacing check fires
  static constexpr GameContextField<GameRunState, &GameRunState::interstitialFc> interstitialFc{};
  // Knife template the player picked; empty (nothing assigns it): the play session uses its own knife.
  static constexpr GameContextField<GameRunState, &GameRunState::selectedKnifeTemplate> selectedKnifeTemplate{};

  // Play session: 1-based stage of the current level; the setter redraws the stage label.
  static int Stage();
  static void SetStage(int value);
  // Play session and continue flow: lives left. Lowering plays the heart-loss animation first; every
  // write redraws the hearts.
  static int CurrentLife();
  static void SetCurrentLife(int value);
  // Play session: levels completed since the last interstitial pacing check.
  static int LevelTimes();
  static void SetLevelTimes(int value);
  // Top bar: the energy figure shown, ahead of the stored energy while a stage is played (never negative).
  static int PlayerPowerDisplay();
  static void SetPlayerPowerDisplay(int value);

  // ---- persistent state ----
  // The balances, read from and moved by the Wallet (state/Wallet.h), which owns the keys, the rounding
  // and the events. The setters are corrections that set a balance outright (the debug panel, tests): a
  // rise counts as earned, a drop as a debit. Game features credit and debit through the Wallet instead.
  // Energy ("PlayerPower", default 25): a negative write stores 0; a drop within the cap starts the
  // recovery timer (Wallet). Never capped from above.
  static int PlayerPower();
  static void SetPlayerPower(int value);
  // Cash ("Player_Money"), read rounded to 3 decimals; a non-finite value is refused.
  static float Money();
  static void SetMoney(float value);
  // Gold ("Player_Gold", default 29900); a negative value stores 0.
  static int Gold();
  static void SetGold(int value);
  // Current level ("Player_Level", default 1); the setter redraws the stage label.
  static int Level();
  static void SetLevel(int value);
  // Special-level door progress ("SpLevel_Knifes"); reaching the opening value exactly sends
  // "splevel_max_" + level; every write redraws the door.
  static int PlayerSpLevelPro();
  static void SetPlayerSpLevelPro(int value);
  // Settings screen switches, on by default ("GameSound", "GameMusic", "GameVibration" as 1/0).
  static bool Sound();
  static void SetSound(bool value);
  static bool Music();
  static void SetMusic(bool value);
  static bool Vibration();
  static void SetVibration(bool value);
  // Lucky-wheel count ("Player_WheelTimes"); nothing reads it yet.
  static int WheelTimes();
  static void SetWheelTimes(int value);
  // Knife picked in a knife shop ("SelectedKnifeIndex"); nothing reads it yet.
  static int SelectedKnifeIndex();
  static void SetSelectedKnifeIndex(int value);
  // Next gift time as Unix milliseconds ("LastBonusTime", a Windows file time as decimal text).
  // Absent or unreadable: now. Nothing reads it yet.
  static int64_t NextGiftTime();
  static void SetNextGiftTime(int64_t unixMillis);
  // NextGiftTime minus now; the gift is available when that is zero or less.
  static std::chrono::milliseconds RemendingTimeSpanForGift();
  static bool GiftAvalible();

  // ---- operations ----
  // Play session: the current level's row of the level table (levels past the table use its last
  // row). Needs a play session with a non-empty table.
  static LevelData GetCurrentLevelStageConfig();
  // Progress that opens the special-level door: 32 before the first special level, 105 after.
  static int GetSpLevelMaxProcess();
  // Special-level door: the kind of the next special level (Money or Gold), by the money band.
  static ItemType GetSpLevelType();
  // Tutorial: step `stage` done ("PlayerGuideStep__" + stage). Step 4 done means the tutorial is over.
  static bool GetGuideStatusByStage(int stage);
  static void SetGuideStatusByStage(int stage);
  // Writes the current level's star quota ("LevelStarConfig_" + level) by the money band.
  static void GenerateStarConfig();
  // Play session pacing check: a new interstitial threshold of 2 to 4 levels.
  static void ResetInterFrequency();
  // World size the play session lays out in: twice the main camera's half-height, and that times the
  // screen's aspect. 0 without a main camera.
  static float ScreenHeight();
  static float ScreenWidth();
  // Unix time in seconds (flag) or milliseconds, rounded to the nearest unit (same as GameTools).
  static int64_t GetTimeStamp(bool flag = true);

 private:
  static void SetBalance(Currency c, int64_t units);
  static GameRunState& Run() { return GameContext::Current().Get<GameRunState>(); }
};

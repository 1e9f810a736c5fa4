// G_Configs: the game's fixed tuning numbers (energy, reward sizes, rim arc widths, daily limits).
//
// The numbers are constants. The four ad-service keys are build settings read from the settings file
// (engine::Settings, keys named as the fields), never written in source; they are functions because the
// settings load at start-up, after static initialisation.
#pragma once
#include <string>

class G_Configs {
 public:
  static constexpr int GoldMax = 150;             // largest coin pickup (inclusive)
  static constexpr int GoldMin = 100;             // smallest coin pickup
  static constexpr int GoldRegion = 18;           // rim arc of a coin, degrees
  static constexpr int MoneyRegion = 18;          // rim arc of a cash pickup, degrees
  static constexpr int BommRegion = 24;           // rim arc of a bomb, degrees
  static constexpr int KnifeRegion = 14;          // rim arc of a stuck knife, degrees
  static constexpr int StarRegion = 30;           // rim arc of a star, degrees
  static constexpr float MaxMoneyTop = 79.9f;     // limits nothing; the cash brake is in the reward tables
  static constexpr int MaxPlayerPower = 25;       // energy recovery cap and first-launch energy
  static constexpr int PlayerPowerRecoverTime = 900;  // seconds per recovered energy point
  static constexpr int PlayerPowerVideoTimes = 20;    // energy videos per day
  static constexpr int VideoGivePowers = 10;      // energy granted by one energy video
  static constexpr int SplevelMaxProgress = 100;
  static constexpr int SplevelMaxTimeOneDay = 5;  // special levels per day
  static constexpr float SplevelTime = 15.0f;     // special-level duration, seconds
  static constexpr int SplevelBoxLife = 100;      // chest hit points
  static constexpr int SplevelBulletHit = 1;
  static constexpr int SplevelPerStarValue = 10;  // special-level progress per star hit
  static constexpr float Money = 0.05f;           // cash value of one money pickup
  static constexpr int OnlineBoxCount = 20;       // online boxes per day
  static constexpr int OnlineBoxReward = 372;     // lifetime cap of online-box fragments
  static constexpr int OnlineBoxTime = 30;        // the k-th box of a day waits k * 30 s
  static constexpr int FloatBoxLimit = 30;        // floating boxes per day
  static constexpr int RedeemTokenAD = 20;        // lifetime claims of the cash-out token dialog
  static constexpr int RedeemOnlyAD = 50;         // lifetime claims of the cash-out video dialog

  // Ad-service keys (settings "MoPubRewardUnitID", ...); "" when the settings file has none.
  static std::string MoPubRewardUnitID();
  static std::string MoPubInterUnitId();
  static std::string MoPubAppLovinKey();
  static std::string MoPubIronSourceKey();
};

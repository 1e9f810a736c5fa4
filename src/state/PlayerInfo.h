// PlayerInfo: plain accessors of the player's persistent profile.
//
// Level, balances and lifetime totals, the login-day count, rating answers, star bookkeeping of the
// target pickups, the energy recovery clock and three per-day counters. Every call goes to the store at
// once (no cache); the side effects of balance changes (labels, events, milestones) live in GameManager.
// Per-day keys end in the UTC+8 day stamp (GameTools::GetTimeStampStart), so they start from their
// default at 16:00 UTC without any reset; old day keys are never read again. Main thread (reads are
// also safe from a worker).
#pragma once
#include <cstdint>
#include <string>

class PlayerInfo {
 public:
  // ---- balances and progress (GameManager's properties build on these) ----
  static int PlayerLevel();                        // "Player_Level", 1
  static void SetPlayerLevel(int Level);
  // Balances and lifetime totals are read here and written only by the Wallet (state/Wallet.h).
  static int PlayerGold();                         // "Player_Gold", 29900
  static int PlayerTotalGold();                    // "Player_Total_Gold", 0: lifetime gold earned
  static float PlayerMoney();                      // "Player_Money", 0.0, unrounded
  static float PlayerTotalMoney();                 // "Player_Total_Money", 0.0: lifetime cash earned
  static int PlayerWheelTimes();                   // "Player_WheelTimes", 0
  static void SetPlayerWheeelTimes(int times);

  // ---- account and rating ----
  static int UserLoginDays();                      // "Player_LoginTimes", 0: distinct UTC+8 launch days
  static void SetUserLoginDays(int days);
  // Unix seconds of the last launch, stored as decimal text under "Player_LastLoginTime" (absent or
  // unreadable: 0).
  static int64_t UserLastLoginTime();
  // Start-up, once per launch: counts a new UTC+8 day into the login days, then stamps now.
  static void SetUserLastLoginTime();
  static int UserScore();                          // "Player_UserScore", 0: 1..5 stars, -1 later, 0 never
  static void SetUserScore(int i);
  static int64_t UserScoreTime();                  // "Player_UserScoreTime", decimal text, 0
  static void SetUserScoreTime(int64_t time);
  static bool IsUseFirstRestart();                 // "Player_IsUseFirstRestart" (bool), false
  static void SetIsUseFirstRestart(bool b);
  // The attribution SDK's device id, read live ("" while no attribution SDK is hooked in).
  static std::string AFID();
  static void SetAFID(const std::string& id);      // "Player_afid"; nothing reads it
  static std::string FacebookID();                 // "Player_FacebookId", "facebook_id" when empty
  static void SetFacebookID(const std::string& id);
  static bool isBindFacebook();
  static std::string UserID();                     // "Player_UserID", "user_id" when empty
  static void SetUserID(const std::string& id);
  static std::string Token();                      // "Player_Token", "token" when empty
  static void SetToken(const std::string& id);

  // ---- target stars (index: stage number within the level) ----
  static void SetSpawnStarTagByIndex(int index);   // "SpawnStarTag_" + index := true
  static bool GetSpawnStarTagByIndex(int index);
  static void SetHitStarTagByIndex(int index);     // "HitStarTag_" + index := true
  static bool GetHitStarTagByIndex(int index);
  static void ClearStarTagData();                  // both tags of indexes 0..5 := false
  static int GetStarNumsByLevel(int level);        // "LevelStarConfig_" + level, 2
  static void AddStarNumByLevel(int level);        // "LevelNowStarNum_" + level, +1
  static int GetNowStarNumByLevel(int level);      // 0

  // ---- energy and per-day limits ----
  // Unix seconds, 64-bit (past 2038 too), stored as decimal text; an older whole-number row reads the same.
  static int64_t GetRecoverStartTime();            // "PowerRecoverStartTime", -1
  static void SetRevocerStartTime(int64_t t);
  static int GetCurrentDayVideoTimes();            // "DayVideoTimes_" + day, 0
  static void AddCurrentDayVideoTimes();
  static int GetCurrentDaySpLevelTimes();          // "DaySpLevelTimes_" + day, 0
  static void AddDaySpLevelTimes();
  static int GetFloatBoxTimes();                   // "DayFloatTimes_" + day, 0
  static void AddFloatBoxTimes(int count = 1);
};

#include "state/PlayerInfo.h"

#include <charconv>

#include "engine/core/Log.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"
#include "foundation/GameTools.h"

namespace {

// The stamp stays the same through one day, so an Add and a later Get on that day build the same
// key.
std::string Today() { return std::to_string(GameTools::GetTimeStampStart()); }

// Empty and absent text both give dft, so storing "" puts a value back to its placeholder.
std::string StringOr(const std::string& key, const char* dft) {
  std::string v = LocalDataTool::GetString(key);
  return v.empty() ? std::string(dft) : v;
}

// Decimal text of a 64-bit integer, as this class writes it (blanks around it tolerated).
bool ParseInt64(const std::string& text, int64_t* out) {
  size_t b = text.find_first_not_of(" \t\r\n");
  // Text of blanks alone must leave here, because npos used as an offset below would point outside
  // the string.
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(" \t\r\n") + 1;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  // from_chars does not skip leading blanks, which is why the range was trimmed first.
  auto r = std::from_chars(first, last, *out);
  // The error code catches overflow and text without digits; the end test catches leftovers.
  // "12ab" stops at the a and fails, yet *out already holds 12, so callers must ignore *out when
  // this returns false.
  return r.ec == std::errc() && r.ptr == last;
}

// A stored time: absent reads 0; text that is not a number reads 0 and `*bad` says so.
int64_t ReadTime(const char* key, bool* bad) {
  *bad = false;
  const std::string text = LocalDataTool::GetString(key);
  // Absent is not marked bad: SetUserLastLoginTime uses that difference to tell a first launch
  // from a damaged stamp.
  if (text.empty()) return 0;
  int64_t v = 0;
  if (!ParseInt64(text, &v)) {
    *bad = true;
    return 0;
  }
  return v;
}

}  // namespace

// ---- balances and progress ----

int PlayerInfo::PlayerLevel() { return LocalDataTool::GetInt("Player_Level", 1); }
void PlayerInfo::SetPlayerLevel(int Level) { LocalDataTool::SetInt("Player_Level", Level); }
int PlayerInfo::PlayerGold() { return LocalDataTool::GetInt("Player_Gold", 29900); }
int PlayerInfo::PlayerTotalGold() { return LocalDataTool::GetInt("Player_Total_Gold", 0); }
float PlayerInfo::PlayerMoney() { return LocalDataTool::GetFloat("Player_Money"); }
float PlayerInfo::PlayerTotalMoney() { return LocalDataTool::GetFloat("Player_Total_Money"); }
int PlayerInfo::PlayerWheelTimes() { return LocalDataTool::GetInt("Player_WheelTimes", 0); }
void PlayerInfo::SetPlayerWheeelTimes(int times) { LocalDataTool::SetInt("Player_WheelTimes", times); }

// ---- account and rating ----

int PlayerInfo::UserLoginDays() { return LocalDataTool::GetInt("Player_LoginTimes", 0); }
void PlayerInfo::SetUserLoginDays(int days) { LocalDataTool::SetInt("Player_LoginTimes", days); }

int64_t PlayerInfo::UserLastLoginTime() {
  bool bad = false;
  return ReadTime("Player_LastLoginTime", &bad);
}

void PlayerInfo::SetUserLastLoginTime() {
  bool bad = false;
  // The old stamp has to be read before the write at the end, or the gap would be measured from
  // now to now.
  const int64_t last = ReadTime("Player_LastLoginTime", &bad);
  const int64_t now = GameTools::GetCurrentTimestamp();
  if (bad) {
    // An unreadable stamp says nothing about the gap; counting it as a first launch would throw away
    // the player's login days, so they stay as they are and only the stamp is repaired.
    engine::Log::Warn("PlayerInfo: Player_LastLoginTime is not a number; login days kept, time re-stamped");
  } else if (last == 0) {
    // Sets the count instead of adding to it, so a first launch gives 1 whatever the row held.
    SetUserLoginDays(1);
  } else if (GameTools::GetTimesDtDays(last, now) > 0) {
    // Adds one however long the gap was, as the count is of days with a launch and not of days
    // passed. A day difference of zero or less, such as a second launch on the same day, leaves it
    // alone.
    SetUserLoginDays(UserLoginDays() + 1);
  }
  // Runs after all the branches, so a damaged stamp is readable again at the next launch.
  LocalDataTool::SetString("Player_LastLoginTime", std::to_string(now));
}

int PlayerInfo::UserScore() { return LocalDataTool::GetInt("Player_UserScore", 0); }
void PlayerInfo::SetUserScore(int i) { LocalDataTool::SetInt("Player_UserScore", i); }

int64_t PlayerInfo::UserScoreTime() {
  bool bad = false;
  return ReadTime("Player_UserScoreTime", &bad);
}
void PlayerInfo::SetUserScoreTime(int64_t time) { LocalDataTool::SetString("Player_UserScoreTime", std::to_string(time)); }

bool PlayerInfo::IsUseFirstRestart() { return LocalDataTool::GetBool("Player_IsUseFirstRestart"); }
void PlayerInfo::SetIsUseFirstRestart(bool b) { LocalDataTool::SetBool("Player_IsUseFirstRestart", b); }

std::string PlayerInfo::AFID() { return GameHooks::analytics->AFID ? GameHooks::analytics->AFID() : std::string(); }
void PlayerInfo::SetAFID(const std::string& id) { LocalDataTool::SetString("Player_afid", id); }

std::string PlayerInfo::FacebookID() { return StringOr("Player_FacebookId", "facebook_id"); }
void PlayerInfo::SetFacebookID(const std::string& id) { LocalDataTool::SetString("Player_FacebookId", id); }
// The placeholder doubles as the unbound mark, so this text must match the default in FacebookID.
// Storing "" also reads as unbound.
bool PlayerInfo::isBindFacebook() { return FacebookID() != "facebook_id"; }
std::string PlayerInfo::UserID() { return StringOr("Player_UserID", "user_id"); }
void PlayerInfo::SetUserID(const std::string& id) { LocalDataTool::SetString("Player_UserID", id); }
std::string PlayerInfo::Token() { return StringOr("Player_Token", "token"); }
void PlayerInfo::SetToken(const std::string& id) { LocalDataTool::SetString("Player_Token", id); }

// ---- target stars ----

void PlayerInfo::SetSpawnStarTagByIndex(int index) { LocalDataTool::SetBool("SpawnStarTag_" + std::to_string(index), true); }
bool PlayerInfo::GetSpawnStarTagByIndex(int index) { return LocalDataTool::GetBool("SpawnStarTag_" + std::to_string(index)); }
void PlayerInfo::SetHitStarTagByIndex(int index) { LocalDataTool::SetBool("HitStarTag_" + std::to_string(index), true); }
bool PlayerInfo::GetHitStarTagByIndex(int index) { return LocalDataTool::GetBool("HitStarTag_" + std::to_string(index)); }

void PlayerInfo::ClearStarTagData() {
  // The bound is inclusive, which makes six indexes. Tags of index 6 and up would keep their
  // value, so a level with higher stage indexes needs a higher bound.
  for (int i = 0; i <= 5; ++i) {
    LocalDataTool::SetBool("SpawnStarTag_" + std::to_string(i), false);
    LocalDataTool::SetBool("HitStarTag_" + std::to_string(i), false);
  }
}

// The 2 applies until a quota is written for that level, which GameManager::GenerateStarConfig
// does for the current one.
int PlayerInfo::GetStarNumsByLevel(int level) { return LocalDataTool::GetInt("LevelStarConfig_" + std::to_string(level), 2); }

void PlayerInfo::AddStarNumByLevel(int level) {
  const std::string key = "LevelNowStarNum_" + std::to_string(level);
  // An absent row counts as 0, so the first star stores 1. The quota from GetStarNumsByLevel is
  // not consulted here.
  LocalDataTool::SetInt(key, LocalDataTool::GetInt(key, 0) + 1);
}

int PlayerInfo::GetNowStarNumByLevel(int level) { return LocalDataTool::GetInt("LevelNowStarNum_" + std::to_string(level), 0); }

// ---- energy and per-day limits ----

int64_t PlayerInfo::GetRecoverStartTime() {
  // Read as text: a row written as a 32-bit number reads as its decimal text too.
  const std::string text = LocalDataTool::GetString("PowerRecoverStartTime");
  // Starts at -1 because from_chars leaves t alone when it finds no number, which covers absent
  // text. Unlike ReadTime, this keeps a missing start apart from a stored 0, and it does not trim
  // blanks.
  int64_t t = -1;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, t);
  // The whole text must be used up: "17x" sets t to 17 but still returns -1.
  return r.ec == std::errc() && r.ptr == end ? t : -1;
}
void PlayerInfo::SetRevocerStartTime(int64_t t) { LocalDataTool::SetString("PowerRecoverStartTime", std::to_string(t)); }

int PlayerInfo::GetCurrentDayVideoTimes() { return LocalDataTool::GetInt("DayVideoTimes_" + Today(), 0); }
void PlayerInfo::AddCurrentDayVideoTimes() {
  // Building the key once keeps the read and the write on the same day, even if the day changes
  // between them.
  const std::string key = "DayVideoTimes_" + Today();
  LocalDataTool::SetInt(key, LocalDataTool::GetInt(key, 0) + 1);
}

int PlayerInfo::GetCurrentDaySpLevelTimes() { return LocalDataTool::GetInt("DaySpLevelTimes_" + Today(), 0); }
void PlayerInfo::AddDaySpLevelTimes() {
  const std::string key = "DaySpLevelTimes_" + Today();
  LocalDataTool::SetInt(key, LocalDataTool::GetInt(key, 0) + 1);
}

int PlayerInfo::GetFloatBoxTimes() { return LocalDataTool::GetInt("DayFloatTimes_" + Today(), 0); }
// Adds count in one write: with 2 stored for today, a count of 3 stores 5.
void PlayerInfo::AddFloatBoxTimes(int count) {
  const std::string key = "DayFloatTimes_" + Today();
  LocalDataTool::SetInt(key, LocalDataTool::GetInt(key, 0) + count);
}

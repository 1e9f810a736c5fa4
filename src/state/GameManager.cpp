#include "state/GameManager.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/store/PlayerPrefs.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/LocalDataTool.h"
#include "state/PlayerInfo.h"
#include "state/Wallet.h"
#include "foundation/EventConst.h"
#include "foundation/EventCenter.h"
#include "foundation/GameTools.h"

namespace {

// Windows file time: 100 ns ticks since 1601-01-01 UTC.
constexpr int64_t kFileTimeAtUnixEpoch = 116444736000000000LL;
constexpr int64_t kTicksPerMilli = 10000;

// Calling an empty std::function throws, so a hook without a party is skipped here.
void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// An absent switch reads as 1, so sound, music and vibration start on.
bool GetSwitch(const char* key) { return LocalDataTool::GetInt(key, 1) == 1; }
void SetSwitch(const char* key, bool on) { LocalDataTool::SetInt(key, on ? 1 : 0); }

}  // namespace

// ---- in-memory state ----

int GameManager::Stage() { return Run().stage; }
void GameManager::SetStage(int value) {
  Run().stage = value;
  Call(GameHooks::playSession->UpdateLable);
}

int GameManager::CurrentLife() { return Run().currentLife; }
void GameManager::SetCurrentLife(int value) {
  if (value < Run().currentLife) Call(GameHooks::playSession->LoseHeartAni);
  Run().currentLife = value;
  Call(GameHooks::playSession->UpdateLife);
}

int GameManager::LevelTimes() { return Run().levelTimes; }
void GameManager::SetLevelTimes(int value) { Run().levelTimes = value; }

int GameManager::PlayerPowerDisplay() { return Run().playerPowerDisplay; }
void GameManager::SetPlayerPowerDisplay(int value) { Run().playerPowerDisplay = std::max(value, 0); }

// ---- persistent state ----

int GameManager::PlayerPower() { return Wallet::Energy(); }

void GameManager::SetPlayerPower(int value) { Wallet::SetUnits(Currency::Energy, std::max(value, 0), "set"); }

float GameManager::Money() { return Wallet::Cash(); }

void GameManager::SetMoney(float value) {
  if (!std::isfinite(value)) {
    engine::Log::Error("GameManager: a money balance of " + std::to_string(value) + " was refused; it stays " +
                       std::to_string(Money()));
    return;
  }
  const auto units = Wallet::Units(Currency::Cash, std::max(0.0, static_cast<double>(value)));
  if (!units) {
    engine::Log::Error("GameManager: a money balance of " + std::to_string(value) + " is out of range; refused");
    return;
  }
  SetBalance(Currency::Cash, *units);
}

int GameManager::Gold() { return Wallet::Gold(); }

void GameManager::SetGold(int value) { SetBalance(Currency::Gold, std::max(value, 0)); }

void GameManager::SetBalance(Currency c, int64_t units) {
  // A rise is earned (it counts into the lifetime total), a drop is a debit.
  const int64_t have = Wallet::Balance(c);
  if (units > have) Wallet::CreditUnits(c, units - have, "set");
  else if (units < have) Wallet::DebitUnits(c, have - units, "set");
}

int GameManager::Level() { return PlayerInfo::PlayerLevel(); }
void GameManager::SetLevel(int value) {
  PlayerInfo::SetPlayerLevel(value);
  Call(GameHooks::playSession->UpdateLable);
}

int GameManager::PlayerSpLevelPro() { return LocalDataTool::GetInt("SpLevel_Knifes", 0); }
void GameManager::SetPlayerSpLevelPro(int value) {
  if (value == GetSpLevelMaxProcess()) GameHooks::SendEvent("splevel_max_" + std::to_string(Level()));
  LocalDataTool::SetInt("SpLevel_Knifes", value);
  Call(GameHooks::playSession->UpdateSplevelDoor);
}

bool GameManager::Sound() { return GetSwitch("GameSound"); }
void GameManager::SetSound(bool value) { SetSwitch("GameSound", value); }
bool GameManager::Music() { return GetSwitch("GameMusic"); }
void GameManager::SetMusic(bool value) { SetSwitch("GameMusic", value); }
bool GameManager::Vibration() { return GetSwitch("GameVibration"); }
void GameManager::SetVibration(bool value) { SetSwitch("GameVibration", value); }

int GameManager::WheelTimes() { return PlayerInfo::PlayerWheelTimes(); }
void GameManager::SetWheelTimes(int value) { PlayerInfo::SetPlayerWheeelTimes(value); }

int GameManager::SelectedKnifeIndex() { return LocalDataTool::GetInt("SelectedKnifeIndex", 0); }
void GameManager::SetSelectedKnifeIndex(int value) { LocalDataTool::SetInt("SelectedKnifeIndex", value); }

int64_t GameManager::NextGiftTime() {
  const std::string text = LocalDataTool::GetString("LastBonusTime");
  const int64_t now = GameTools::GetTimeStamp(false);
  if (text.empty()) return now;
  int64_t ticks = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), ticks);
  // from_chars stops at the first non-digit, so the end pointer must reach the end of the text;
  // "12ab" is refused. Overflowing and negative numbers are refused too.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || ticks < 0) {
    engine::Log::Warn("GameManager: LastBonusTime is not a file time; reading now");
    return now;
  }
  // Ticks back to Unix milliseconds: 116444736010000000 is 10000000 ticks past the Unix epoch,
  // which gives 1000 ms.
  return (ticks - kFileTimeAtUnixEpoch) / kTicksPerMilli;
}

void GameManager::SetNextGiftTime(int64_t unixMillis) {
  LocalDataTool::SetString("LastBonusTime", std::to_string(unixMillis * kTicksPerMilli + kFileTimeAtUnixEpoch));
}

std::chrono::milliseconds GameManager::RemendingTimeSpanForGift() {
  return std::chrono::milliseconds(NextGiftTime() - GameTools::GetTimeStamp(false));
}

bool GameManager::GiftAvalible() { return RemendingTimeSpanForGift().count() <= 0; }

// ---- operations ----

LevelData GameManager::GetCurrentLevelStageConfig() {
  assert(GameHooks::playSession->LevelStages && "GetCurrentLevelStageConfig needs a play session");
  if (!GameHooks::playSession->LevelStages) return {};
  const auto& table = GameHooks::playSession->LevelStages();
  assert(!table.empty() && "the level table is empty");
  if (table.empty()) return {};
  const int level = std::max(Level(), 1);
  const size_t index = std::min(static_cast<size_t>(level), table.size()) - 1;
  return table[index];
}

int GameManager::GetSpLevelMaxProcess() { return LocalDataTool::GetBool("SplevelGuidePlay") ? 105 : 32; }

ItemType GameManager::GetSpLevelType() {
  const float m = Money();
  if (m < 20) return ItemType::Money;
  // The first argument drops from 50 to 33 to 25 as the balance rises; below 20 and from 90 up
  // nothing is drawn.
  if (m < 50) return GameTools::GetRandomResult(50, 100) ? ItemType::Money : ItemType::Gold;
  if (m < 80) return GameTools::GetRandomResult(33, 100) ? ItemType::Money : ItemType::Gold;
  if (m < 90) return GameTools::GetRandomResult(25, 100) ? ItemType::Money : ItemType::Gold;
  return ItemType::Gold;
}

bool GameManager::GetGuideStatusByStage(int stage) {
  return LocalDataTool::GetBool("PlayerGuideStep__" + std::to_string(stage));
}
void GameManager::SetGuideStatusByStage(int stage) {
  LocalDataTool::SetBool("PlayerGuideStep__" + std::to_string(stage), true);
}

void GameManager::GenerateStarConfig() {
  const float m = Money();
  // Stays 2 for a balance of 80 or more, and for a negative one, which no range below matches.
  int quota = 2;
  if (m >= 0 && m < 20) quota = 5;
  else if (m >= 20 && m < 50) quota = GameTools::GetRandomByTween(3, 4);
  else if (m >= 50 && m < 80) quota = GameTools::GetRandomByTween(2, 3);
  LocalDataTool::SetInt("LevelStarConfig_" + std::to_string(Level()), quota);
}

void GameManager::ResetInterFrequency() { interstitialFc = GameTools::GetRandomByTween(2, 4); }

float GameManager::ScreenHeight() {
  if (!GameHooks::camera->mainCamera) return 0;
  return GameHooks::camera->mainCamera().orthographicSize * 2.0f;
}

float GameManager::ScreenWidth() {
  if (!GameHooks::camera->mainCamera) return 0;
  const MainCameraView v = GameHooks::camera->mainCamera();
  if (v.pixelHeight <= 0) return 0;
  return v.orthographicSize * 2.0f * static_cast<float>(v.pixelWidth) / static_cast<float>(v.pixelHeight);
}

int64_t GameManager::GetTimeStamp(bool flag) { return GameTools::GetTimeStamp(flag); }

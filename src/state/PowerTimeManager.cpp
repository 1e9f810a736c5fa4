// PowerTimeManager: the recovery loop and the energy widget.
#include "state/PowerTimeManager.h"

#include "engine/store/PlayerPrefs.h"

#include <algorithm>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/UIImage.h"
#include "engine/scene/UIText.h"
#include "engine/ui/Button.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "state/Wallet.h"
#include "foundation/GameTools.h"

VOSTREL_COMPONENT(PowerTimeManager, "PowerTimeManager");

namespace {
constexpr int kCap = G_Configs::MaxPlayerPower;
constexpr int64_t kPeriod = G_Configs::PlayerPowerRecoverTime;
}  // namespace

void PowerTimeManager::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "timeText", timeText);
  ctx.BindComponent(j, "powerNums", powerNums);
  ctx.BindComponent(j, "powerBar", powerBar);
  ctx.BindComponent(j, "btnAddPower", btnAddPower);
}

void PowerTimeManager::Awake() {
  instance = this;
  Wallet::SetEnergyRecoveryFinder([]() -> Wallet::EnergyRecovery* { return instance.Get(); });
  engine::Ref<PowerTimeManager> self(this);
  if (engine::Button* b = btnAddPower.Get()) b->onClick.AddListener([self] {
    if (PowerTimeManager* p = self.Get()) p->OnClickAddPower();
  });
}

void PowerTimeManager::OnEnable() { StartATimer(); }

void PowerTimeManager::Start() { StartATimer(); }

void PowerTimeManager::OnDisable() {
  // The engine ends the loop with the component's activity; the next StartATimer starts it afresh.
  isWorking = false;
}

void PowerTimeManager::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void PowerTimeManager::StartATimer() {
  if (isWorking) return;
  if (GameManager::PlayerPower() == kCap) {
    UpdateTimeLabel(0);
    StopAllCoroutines();
    return;
  }
  if (gameObject()->activeInHierarchy() && enabled()) StartCoroutine(RecoveryLoop());
}

engine::Routine PowerTimeManager::RecoveryLoop() {
  // The arithmetic runs on the wall clock, so the wait only sets how often the countdown redraws; real
  // seconds keep it ticking while the game's time is paused.
  while (RecoveryPass()) co_await engine::RealSeconds(1);
}

bool PowerTimeManager::RecoveryPass() {
  isWorking = true;
  const int64_t now = GameTools::GetCurrentTimestamp();
  int64_t start = PlayerInfo::GetRecoverStartTime();
  if (start > now) {
    // The clock went back past the recovery start: count from now instead of waiting for the clock to
    // catch up (which could take hours of a frozen countdown).
    start = now;
    PlayerInfo::SetRevocerStartTime(now);
  }
  const int p = GameManager::PlayerPower();
  if (p >= kCap) {
    UpdateTimeLabel(0);
    isWorking = false;
    return false;
  }
  const int64_t elapsed = now - start;
  if (elapsed < (kCap - p) * kPeriod) {
    const int64_t n = elapsed / kPeriod;
    if (n > 0) {
      start += kPeriod * n;
      // The points earned and the clock moved on by them are one commit.
      Wallet::Commit([&] {
        Wallet::CreditUnits(Currency::Energy, n, "recovery");
        PlayerInfo::SetRevocerStartTime(start);
      });
      GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + static_cast<int>(n));
    }
  } else {
    // Enough time for the whole way up (also: no recovery start stored yet).
    GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + kCap - p);
    Wallet::CreditUnits(Currency::Energy, kCap - p, "recovery");
    UpdateTimeLabel(0);
    isWorking = false;
    return false;
  }
  if (GameManager::PlayerPower() < kCap) UpdateTimeLabel(kPeriod + start - now);
  return true;
}

void PowerTimeManager::UpdateTimeLabel(int64_t dt) {
  UpdatePlayerPowerDisplay();
  engine::UIText* t = timeText.Get();
  if (!t) return;
  if (dt == 0) {
    t->gameObject()->SetActive(false);
    return;
  }
  t->gameObject()->SetActive(true);
  t->text = GameTools::TimeFormat2Power(dt);
}

void PowerTimeManager::UpdatePlayerPowerDisplay() {
  if (GameManager::PlayerPowerDisplay() < 0) GameManager::SetPlayerPowerDisplay(0);
  const int shown = GameManager::PlayerPowerDisplay();
  if (engine::UIText* t = powerNums.Get()) t->text = std::to_string(shown);
  if (engine::UIImage* bar = powerBar.Get())
    bar->fillAmount = std::clamp(static_cast<float>(shown) / static_cast<float>(kCap), 0.0f, 1.0f);
  engine::Button* add = btnAddPower.Get();
  if (!add) return;
  const std::string& scene = engine::World::Get().ActiveSceneName();
  if (GameManager::PlayerPower() > 4 || scene == "GameScene") add->gameObject()->SetActive(false);
  else if (scene == "HomeScene") add->gameObject()->SetActive(true);
}

void PowerTimeManager::OnClickAddPower() {
  // The dialogs are screens above this folder: they open through the hook the shell binds.
  const auto& open = GameHooks::energyDialogs->Open;
  if (!open) {
    engine::Log::Warn("PowerTimeManager: no dialog layer manager; the energy dialog cannot open");
    return;
  }
  if (PlayerInfo::GetCurrentDayVideoTimes() < G_Configs::PlayerPowerVideoTimes) open("AddPowerLayer", 2);
  else open("OutOfTimesLayer", 0);
}

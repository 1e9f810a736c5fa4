#include "shell/DebugController.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/scene/UIText.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "native/SDKManager.h"
#include "shell/EmailUI.h"
#include "state/Wallet.h"
#include "state/GCache.h"
#include "state/GameConst.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "state/PowerTimeManager.h"
#include "ui/Toast.h"
#include "ui/LanguageManager.h"
#include "engine/record/Recording.h"
#include "ui/UITool.h"

VOSTREL_COMPONENT(DebugController, "DebugController");

namespace {
// Toast for a zero or negative entry; it says that the value must not be <= 0.
constexpr const char* kNotPositive = "数值不能<=0";
// Strips spaces and tabs at both ends, which std::from_chars would not skip. Text made of blanks
// alone becomes empty, and both parsers refuse that.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}
// An unbound field reads as empty text and so ends as a refused entry.
std::string TextOf(const engine::Ref<engine::InputField>& f) { return f ? f->text() : std::string(); }
}  // namespace

// The whole text must be a number: " 12 " gives 12, while "12a", "+5" and values too large for
// long long give nullopt. Negative numbers do parse; refusing them is left to the caller.
std::optional<long long> DebugController::ParseWhole(const std::string& text) {
  const std::string t = Trim(text);
  long long v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

// Accepts "1.5" and "1,5" alike. A lone comma is always taken as the decimal separator, so "1,000"
// reads as 1, and text with both signs, such as "1.234,5", is refused.
std::optional<double> DebugController::ParseDecimal(const std::string& text) {
  std::string t = Trim(text);
  // Indonesian writes the decimal separator as a comma.
  if (std::count(t.begin(), t.end(), ',') == 1 && t.find('.') == std::string::npos) t[t.find(',')] = '.';
  double v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars also accepts "inf" and "nan", which the isfinite test keeps out of the balance.
  if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

void DebugController::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "levelLabel", levelLabel);
  ctx.BindComponent(j, "adtoggle", adtoggle);
  ctx.BindComponent(j, "input_video", input_video);
  ctx.BindComponent(j, "input_gold", input_gold);
  ctx.BindComponent(j, "input_money", input_money);
}

void DebugController::Awake() {
  // A run without the IsDebug setting carries no panel at all.
  if (!GameConst::IsDebug) {
    engine::Destroy(gameObject());
    return;
  }
  if (engine::Transform* bg = transform()->Find("Bg")) Bg = bg->gameObject();
  engine::Ref<DebugController> self = this;
  auto bind = [&](const char* path, void (DebugController::*fn)()) {
    UITool::BindClick(transform()->Find(path), [self, fn] {
      if (DebugController* d = self.Get()) (d->*fn)();
    });
  };
  bind("btn_open", &DebugController::OnClickOpen);
  bind("Bg/btn_close", &DebugController::OnClickClose);
  bind("Bg/Btns/btn_level_add", &DebugController::onClickAdd);
  bind("Bg/Btns/btn_level_reduce", &DebugController::onClickReduce);
  bind("Bg/Btns/btn_power", &DebugController::OnClickAddPower);
  bind("Bg/Btns/btn_star", &DebugController::OnClickAddStar);
  bind("Bg/Btns/btn_login", &DebugController::AddLoginDays);
  bind("Bg/Btns/btn_push", &DebugController::PushTest);
  bind("Bg/Btns/btn_save_session", &DebugController::SaveSession);
  // The only way to the e-mail entry dialog: no feature of the game opens it.
  UITool::BindClick(transform()->Find("Bg/Btns/btn_email"), [] {
    if (EmailUI* e = EmailUI::intance.Get()) e->showUI(2, 0, 0);
  });
  bind("Bg/Video/btn_add", &DebugController::AddVideo);
  bind("Bg/Gold/btn_add", &DebugController::AddGold);
  bind("Bg/Money/btn_add", &DebugController::AddMoney);
  if (engine::Toggle* t = adtoggle.Get()) {
    t->SetIsOnWithoutNotify(GameConst::NoAd);
    t->onValueChanged.AddListener([](bool on) { GameConst::NoAd = on; });
  }
}

void DebugController::OnClickOpen() {
  engine::GameObject* bg = Bg.Get();
  // A tap while the panel is open changes nothing. On a real opening the level label is refreshed,
  // as the level may have moved since.
  if (!bg || bg->activeSelf()) return;
  bg->SetActive(true);
  updateLevel();
}

void DebugController::OnClickClose() { UITool::SetActive(Bg.Get(), false); }

void DebugController::updateLevel() {
  if (engine::UIText* l = levelLabel.Get()) l->text = "当前关卡:" + std::to_string(PlayerInfo::PlayerLevel());
}

void DebugController::onClickAdd() {
  const int level = PlayerInfo::PlayerLevel();
  // Together with the lower stop in onClickReduce this keeps the buttons within levels 1 to 50: at
  // 49 a tap gives 50, and the next one is ignored.
  if (level >= 50) return;
  PlayerInfo::SetPlayerLevel(level + 1);
  updateLevel();
}

void DebugController::onClickReduce() {
  const int level = PlayerInfo::PlayerLevel();
  if (level <= 1) return;
  PlayerInfo::SetPlayerLevel(level - 1);
  updateLevel();
}

void DebugController::OnClickAddPower() {
  Wallet::CreditUnits(Currency::Energy, 1, "debug", CreditKind::Adjust);
  GameManager::SetPlayerPowerDisplay(GameManager::PlayerPowerDisplay() + 1);
  if (PowerTimeManager* p = PowerTimeManager::instance.Get()) p->UpdatePlayerPowerDisplay();
}

void DebugController::OnClickAddStar() { GameManager::SetPlayerSpLevelPro(GameManager::PlayerSpLevelPro() + 10); }

void DebugController::AddLoginDays() { PlayerInfo::SetUserLoginDays(PlayerInfo::UserLoginDays() + 1); }

void DebugController::AddVideo() {
  const auto n = ParseWhole(TextOf(input_video));
  // The entry is parsed as long long and compared with INT_MAX before the cast below, so
  // 3000000000 is refused rather than wrapped.
  if (!n || *n > INT_MAX) {
    engine::Log::Info("debug panel: the ad count is not a whole number; nothing changed");
    return;
  }
  if (*n <= 0) {
    Toast::ShowMessage(kNotPositive);
    return;
  }
  GCache::AddDailyAds(static_cast<int>(*n));
}

void DebugController::AddGold() {
  const auto n = ParseWhole(TextOf(input_gold));
  if (!n || *n > INT_MAX) {
    engine::Log::Info("debug panel: the gold is not a whole number; nothing changed");
    return;
  }
  if (*n <= 0) {
    Toast::ShowMessage(kNotPositive);
    return;
  }
  Wallet::CreditUnits(Currency::Gold, *n, "debug", CreditKind::Adjust);
}

void DebugController::AddMoney() {
  const auto x = ParseDecimal(TextOf(input_money));
  if (!x) {
    engine::Log::Info("debug panel: the money is not a number; nothing changed");
    return;
  }
  if (*x <= 0) {
    Toast::ShowMessage(kNotPositive);
    return;
  }
  if (!Wallet::Credit(Currency::Cash, *x, "debug", CreditKind::Adjust))
    engine::Log::Info("debug panel: the money is out of range; nothing changed");
}

void DebugController::PushTest() {
  if (SDKManager* s = SDKManager::Instance()) s->TestPush();
}

void DebugController::SaveSession() {
  // A copy of this session's recording so far, for the studio to attach to a bug.
  const std::string copy = engine::Recording::SaveCopy();
  LanguageManager* lm = LanguageManager::Instance();
  const std::string key = copy.empty() ? "string_session_not_saved" : "string_session_saved";
  std::string text = lm ? lm->GetTextWithKey(key) : key;
  if (!copy.empty()) {
    engine::Log::Info("debug panel: session saved as " + copy);
    const size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, copy.substr(copy.find_last_of('/') + 1));
  }
  Toast::ShowMessage(text);
}

#include "gameplay/LevelFaildLayer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Content.h"
#include "engine/scene/UIText.h"
#include "gameplay/BalanceBox.h"
#include "native/Platform.h"
#include "gameplay/PlayScreenServices.h"
#include "foundation/GameTools.h"

VOSTREL_COMPONENT(LevelFaildLayer, "LevelFaildLayer");

std::string LevelFaildLayer::ShortMoney(float money) {
  const double cents = std::round(static_cast<double>(money) * 100.0);
  // Cents, without trailing zeros, in the language's decimal separator ("0,15", "2", English "0.15").
  const std::string s = GameTools::FormatIndFloat(static_cast<float>(cents / 100.0));
  return s == "-0" ? "0" : s;
}

void LevelFaildLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "goldText", goldText);
  ctx.BindComponent(j, "moneyText", moneyText);
}

void LevelFaildLayer::OnEnable() {
  if (goldText) goldText->text = GameTools::FormatIndNum(BalanceBox::inboxGolds());
  if (moneyText) moneyText->text = "+" + playscreen::CurrencySign() + ShortMoney(BalanceBox::inboxMoneys());
  Platform::SendEvent("respawn_ad_trigger");
}

/*
 * Fills in the continue view's gold and money figures from BalanceBox each time the view is
 * enabled, so they are current whenever it opens.
 */
#include "gameplay/LevelFaildLayer.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Content.h"
#include "engine/scene/UIText.h"
#include "gameplay/BalanceBox.h"
#include "native/Platform.h"
#include "gameplay/PlayScreenServices.h"

VOSTREL_COMPONENT(LevelFaildLayer, "LevelFaildLayer");

// The two fixed decimals guarantee a point, where the trimming of zeros stops: 10 becomes "10.00",
// then "10." and "10", not "1". A tiny negative such as -0.001 rounds to "-0.00" and ends as "0".
std::string LevelFaildLayer::ShortMoney(float money) {
  const double cents = std::round(static_cast<double>(money) * 100.0);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", cents / 100.0);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

void LevelFaildLayer::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.BindComponent(j, "goldText", goldText);
  ctx.BindComponent(j, "moneyText", moneyText);
}

void LevelFaildLayer::OnEnable() {
  if (goldText) goldText->text = std::to_string(BalanceBox::inboxGolds());
  if (moneyText) moneyText->text = "+" + playscreen::CurrencySign() + ShortMoney(BalanceBox::inboxMoneys());
  Platform::SendEvent("respawn_ad_trigger");
}

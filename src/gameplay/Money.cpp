#include "gameplay/Money.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "gameplay/BalanceBox.h"

VOSTREL_COMPONENT(Money, "Money");

void Money::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ConfigureShared(j, ctx);
  ctx.ReadTemplate(j, "moneyHited", moneyHited);
  ctx.ReadClip(j, "moneyHitAudio", moneyHitAudio);
  ctx.Read(j, "value", value);
}

void Money::AddToBox() { BalanceBox::inboxMoneys(BalanceBox::inboxMoneys() + value); }

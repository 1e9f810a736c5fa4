#include "gameplay/Gold.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "gameplay/BalanceBox.h"

VOSTREL_COMPONENT(Gold, "Gold");

void Gold::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ConfigureShared(j, ctx);
  ctx.ReadTemplate(j, "goldHited", goldHited);
  ctx.ReadClip(j, "goldHitAudio", goldHitAudio);
  ctx.Read(j, "value", value);
}

void Gold::AddToBox() { BalanceBox::inboxGolds(BalanceBox::inboxGolds() + value); }

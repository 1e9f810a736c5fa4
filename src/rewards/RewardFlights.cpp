/*
 * Sends a payout to the balance panel's animation for its kind and hands over `land`, which does
 * the actual paying. With no panel, `land` runs inside Fly, so callers must cope with it finishing
 * before the call returns.
 */
#include "rewards/RewardFlights.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "gameplay/BalancePanel.h"

namespace RewardFlights {

void Fly(Kind kind, engine::Transform* from, int min, int max, std::function<void()> land) {
  BalancePanel* panel =
      engine::World::Exists() ? engine::World::Get().FindObjectOfType<BalancePanel>(true) : nullptr;
  if (!panel) {
    engine::Log::Info("rewards: no balance panel; paying without a flight");
    if (land) land();
    return;
  }
  switch (kind) {
    case Kind::Gold: panel->ShowGetChipAnimation(std::move(land), from, min, max); break;
    case Kind::Money: panel->ShowGetMoneyAnimation(std::move(land), from, min, max); break;
    case Kind::Fragment: panel->ShowGetFragmentAnimation(std::move(land), from, min, max); break;
  }
}

}  // namespace RewardFlights

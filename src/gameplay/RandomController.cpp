/*
 * Decides for each reward slot of a target whether it holds money or gold. GenerateReward reads
 * the balance once and asks IsMoneyItem slot by slot, so every slot of one call is judged by the
 * same band.
 */
#include "gameplay/RandomController.h"

#include "engine/core/Content.h"
#include "state/G_Configs.h"
#include "state/PlayerInfo.h"
#include "foundation/GameTools.h"

VOSTREL_COMPONENT(RandomController, "RandomController");

void RandomController::Awake() {
  // A later controller leaves the first one in place.
  if (!instance) instance = this;
}

bool RandomController::IsMoneyItem(float m, int i) {
  // Slots from 5 on are always gold, so for the 1-based slots passed in here, default below means
  // slot 4.
  if (i >= 5) return false;
  if (m < 50) {
    switch (i) {
      case 1: return true;
      case 2: return GameTools::GetRandomResult(50, 100);
      case 3: return GameTools::GetRandomResult(25, 100);
      default: return GameTools::GetRandomResult(125, 1000);
    }
  }
  // A balance of exactly 75 still belongs to this band, while exactly 50 has already left the one
  // above.
  if (m <= 75) {
    switch (i) {
      case 1: return GameTools::GetRandomResult(50, 100);
      case 2: return GameTools::GetRandomResult(125, 1000);
      case 3: return GameTools::GetRandomResult(3125, 100000);
      default: return GameTools::GetRandomResult(19, 10000);
    }
  }
  if (m <= 79.99f) {
    switch (i) {
      case 1: return GameTools::GetRandomResult(25, 100);
      case 2: return GameTools::GetRandomResult(624, 10000);
      case 3: return GameTools::GetRandomResult(156, 10000);
      default: return true;
    }
  }
  return false;  // the cash brake: only gold from 79.99 up
}

std::vector<RewardItem> RandomController::GenerateReward(int count) {
  const float m = PlayerInfo::PlayerMoney();
  std::vector<RewardItem> out;
  for (int i = 1; i <= count; ++i) {
    RewardItem item;
    if (IsMoneyItem(m, i)) {
      item.type = kRewardMoney;
      item.value = G_Configs::Money;
    } else {
      item.type = kRewardGold;
      item.value = static_cast<float>(GameTools::GetRandomByTween(G_Configs::GoldMin, G_Configs::GoldMax));
    }
    out.push_back(item);
  }
  return out;
}

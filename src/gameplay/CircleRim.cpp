// Circle: the rim arcs (which degrees are taken), free centres for new pickups, the reward-count table
// by money band, the pickup spawns (gold, money, bomb, star, tutorial rewards) and the bomb's clearing.
#include <algorithm>
#include <cmath>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "gameplay/Boom.h"
#include "gameplay/Circle.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/Gold.h"
#include "gameplay/GuidManager.h"
#include "gameplay/Money.h"
#include "gameplay/RandomController.h"
#include "gameplay/Star.h"
#include "state/G_Configs.h"
#include "state/GameHooks.h"
#include "state/GameManager.h"
#include "state/PlayerInfo.h"
#include "foundation/GameTools.h"

// ---------------------------------------------------------------- arcs

void Circle::InitRegionList() {
  // Clears the tags only. regionList is left alone, so this must run before the first arc is
  // recorded or the two would disagree.
  std::fill(regionTag.begin(), regionTag.begin() + 360, 0);
}

// Makes no overlap test: the angle is taken as given, so tutorial rewards or a pickup sent to 0 on
// a full rim can share degrees with another arc.
void Circle::InertOneRegion(int angle, int length, ItemType type, engine::GameObject* obj) {
  regionList.push_back(RegionItem::Make(angle, length, type, obj));
  std::stable_sort(regionList.begin(), regionList.end(), Comparer);
  // Marks the whole list again, which is harmless because marking only ever sets tags to 1.
  UpdateReginTag(regionList);
}

void Circle::UpdateReginTag(const std::vector<RegionItem>& list) {
  for (const RegionItem& r : list) {
    if (!r.Wraps()) {
      for (int d = r.left; d <= r.right; ++d) regionTag[d] = 1;
    } else {
      // An arc across the +x axis is marked in two runs: left 350 and right 10 give 350..359 and
      // then 0..10.
      for (int d = r.left; d <= 359; ++d) regionTag[d] = 1;
      for (int d = 0; d <= r.right; ++d) regionTag[d] = 1;
    }
  }
}

bool Circle::isAreadyInRegion(const RegionItem& r) const {
  for (const RegionItem& o : regionList)
    if (RegionItem::Overlaps(r, o)) return true;
  return false;
}

// Tests all 360 degrees as centres. The tag check cheaply drops covered centres, but a free centre
// is not enough, as the arc around it may still reach a neighbour. With 80..100 taken and length
// 20, centre 105 is untagged but its arc 95..115 overlaps; 110 passes, because arcs that only
// touch do not overlap.
int Circle::GenerteEnableRegionItem(int length) {
  std::vector<int> free;
  for (int i = 0; i < 360; ++i) {
    if (regionTag[i] != 0) continue;
    if (isAreadyInRegion(RegionItem::Make(i, length, ItemType::Knife, nullptr))) continue;
    free.push_back(i);
  }
  if (free.empty()) return 0;  // a full rim: the pickup goes to 0 whatever is there
  return free[GameTools::GetRandomByTween(0, static_cast<int>(free.size()) - 1)];
}

bool Circle::Comparer(const RegionItem& a, const RegionItem& b) { return a.left < b.left; }

// ---------------------------------------------------------------- reward tables

std::vector<RandomReward> Circle::GetRewardConfigList() const {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm) return {};
  const std::vector<CircleConfig>& tables = isBoss ? gm->bossRewardConfigs : gm->circleRewardConfigs;
  const float m = GameManager::Money();
  // Both ends of the middle band are inclusive: 49.9 gives band 0, 50 and 75 give band 1, 75.5
  // gives band 2.
  const size_t band = m < 50 ? 0 : (m <= 75 ? 1 : 2);
  if (band >= tables.size()) {
    engine::Log::Error(std::string("Circle: the ") + (isBoss ? "boss" : "target") +
                       " reward-count tables need three money bands; band " + std::to_string(band) +
                       " is missing, no rewards");
    return {};
  }
  return tables[band].rewardConfig;
}

// ---------------------------------------------------------------- spawns

void Circle::SpawnReward() {
  const std::vector<RandomReward> table = GetRewardConfigList();
  if (table.empty()) return;
  // One weighted draw picks a table row, and its RewardCount is the number of pickups to generate;
  // zero or less means a bare rim.
  const std::vector<RandomReward> picked = GameTools::GetRandomList(table, 1);
  if (picked.empty()) return;
  const int n = picked[0].RewardCount;
  if (n <= 0) return;
  RandomController* rc = RandomController::instance.Get();
  if (!rc) {
    engine::Log::Warn("Circle: no RandomController in the scene; the target carries no rewards");
    return;
  }
  // Search and spawn alternate for each item, because the spawn records the arc that the next
  // search has to avoid. The width searched must equal the width the spawn function records, or a
  // centre found free could produce an overlapping arc.
  for (RewardItem item : rc->GenerateReward(n)) {
    if (item.type == kRewardMoney) {
      item.spAngle = GenerteEnableRegionItem(G_Configs::GoldRegion);
      SpawnMoney(item);
    } else {
      item.spAngle = GenerteEnableRegionItem(G_Configs::MoneyRegion);
      SpawnGold(item);
    }
  }
}

void Circle::SpawnGuideReward() {
  GuidManager* guide = GuidManager::instance.Get();
  if (!guide) return;
  // Stages count from 1 and layouts from 0, so stage 1 reads entry 0.
  const int index = GameManager::Stage() - 1;
  if (index < 0 || index >= static_cast<int>(guide->rewardAngles.size())) {
    engine::Log::Error("Circle: the tutorial reward layouts have no entry for stage " +
                       std::to_string(GameManager::Stage()));
    return;
  }
  // Copied: placing pickups never changes the layouts, but the copy keeps the loop safe if it did.
  const std::vector<GuidRewardItem> angles = guide->rewardAngles[index].angles;
  for (const GuidRewardItem& a : angles) {
    RewardItem item;
    item.spAngle = a.agle;
    // Holds an ItemType value here, where Gold is 1, while 1 means money in drawn rewards. The
    // branch below therefore tests a.type and not the kReward codes.
    item.type = static_cast<int>(a.type);
    if (a.type == ItemType::Gold) {
      item.value = static_cast<float>(GameTools::GetRandomByTween(G_Configs::GoldMin, G_Configs::GoldMax));
      SpawnGold(item);
    } else {
      item.value = G_Configs::Money;
      SpawnMoney(item);
    }
  }
}

void Circle::SpawnGold(const RewardItem& item) {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm || gm->goldPrefab.empty()) return;
  engine::GameObject* go = engine::Instantiate(gm->goldPrefab, transform());
  if (!go) return;
  // Gold holds whole numbers; under the default rounding mode halves go to the even neighbour, so
  // 2.5 becomes 2 and 3.5 becomes 4.
  if (Gold* g = go->GetComponent<Gold>()) g->value = static_cast<int>(std::nearbyint(item.value));
  // With the -90 offset the pickup's own up axis points away from the centre: angle 270 (top)
  // gives -360, upright, and angle 90 (bottom) gives -180, upside down.
  setPosInCircle(this, go, static_cast<float>(item.spAngle), 0.17f, -90);
  go->transform()->localScale = {1, 1};
  InertOneRegion(item.spAngle, G_Configs::MoneyRegion, ItemType::Gold, go);
}

void Circle::SpawnMoney(const RewardItem& item) {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm || gm->moneyPrefab.empty()) return;
  engine::GameObject* go = engine::Instantiate(gm->moneyPrefab, transform());
  if (!go) return;
  if (Money* m = go->GetComponent<Money>()) m->value = item.value;
  setPosInCircle(this, go, static_cast<float>(item.spAngle), 0.17f, -90);
  go->transform()->localScale = {1, 1};
  // Recorded only once the pickup exists, so a missing template or failed Instantiate takes no
  // room on the rim.
  InertOneRegion(item.spAngle, G_Configs::GoldRegion, ItemType::Money, go);
}

void Circle::SpawnBoom() {
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm || gm->boomPrefab.empty()) return;
  engine::GameObject* go = engine::Instantiate(gm->boomPrefab, transform());
  if (!go) return;
  // The same angle must go into spAngle, the placement and the recorded arc, since TriggerBoom
  // tells the bomb's own arc from the others by its centre.
  const int angle = GenerteEnableRegionItem(G_Configs::BommRegion);
  if (Boom* b = go->GetComponent<Boom>()) b->spAngle = angle;
  setPosInCircle(this, go, static_cast<float>(angle), 0.25f, -90);
  go->transform()->localScale = {1, 1};
  InertOneRegion(angle, G_Configs::BommRegion, ItemType::Boom, go);
}

void Circle::SpawnStar() {
  if (!GetSpawnStarEnable()) return;
  GamePlayManager* gm = GamePlayManager::instance.Get();
  if (!gm || gm->spStarPrefab.empty()) return;
  // GetSpawnStarEnable reads the spawn tag, so it has to be asked before this write.
  PlayerInfo::SetSpawnStarTagByIndex(GameManager::Stage());
  PlayerInfo::AddStarNumByLevel(GameManager::Level());
  engine::GameObject* go = engine::Instantiate(gm->spStarPrefab, transform());
  if (!go) return;
  const int angle = GenerteEnableRegionItem(G_Configs::StarRegion);
  if (Star* s = go->GetComponent<Star>()) s->spAngle = angle;
  setPosInCircle(this, go, static_cast<float>(angle), 0.25f, -90);
  go->transform()->localScale = {1.5f, 1.5f};
  InertOneRegion(angle, G_Configs::StarRegion, ItemType::Star, go);
}

bool Circle::GetSpawnStarEnable() {
  const int s = GameManager::Stage();
  const int level = GameManager::Level();
  if (PlayerInfo::GetSpawnStarTagByIndex(s) && PlayerInfo::GetHitStarTagByIndex(s)) return false;
  const int q = PlayerInfo::GetStarNumsByLevel(level);
  const int p = PlayerInfo::GetNowStarNumByLevel(level);
  const int T = GameHooks::playSession->LevelStages ? GameManager::GetCurrentLevelStageConfig().totalStage : 5;
  const float m = GameManager::Money();
  const bool behind = q - p < T - s + 1;
  if (m >= 0 && m < 20) return true;
  if (m >= 20 && m <= 90) {
    if (p >= q) return false;
    return behind ? GameTools::GetRandomResult(50, 100) : true;
  }
  if (m > 90 && s >= 3) return (p >= q || behind) ? GameTools::GetRandomResult(50, 100) : true;
  return false;
}

// ---------------------------------------------------------------- the bomb's blast

void Circle::TriggerBoom(int boomPoint, int boomRegionLength) {
  // An arc of any item type counts, knives included. A blast at 90 of length 60 covers 60..120, so
  // an arc 110..130 is hit and one of 120..140 is not.
  const RegionItem blast = RegionItem::Make(boomPoint, boomRegionLength, ItemType::Boom, nullptr);
  for (const RegionItem& r : regionList) {
    if (r.ag == boomPoint || !RegionItem::Overlaps(r, blast)) continue;
    // The reference is empty when the object is already gone. The arc itself stays in regionList
    // and its tags stay set, so blasted degrees are not offered to later pickups.
    if (engine::GameObject* obj = r.itemObj.Get()) DestroyBoomItem(obj);
  }
}

void Circle::DestroyBoomItem(engine::GameObject* obj) {
  if (!obj || obj->IsDestroyed()) return;
  // Hidden at once, and no longer in play: a knife never strikes what the player cannot see.
  std::vector<engine::SpriteRenderer*> renderers;
  obj->GetComponentsInChildren(renderers, true);
  for (auto* r : renderers) r->SetEnabled(false);
  std::vector<engine::Collider2D*> colliders;
  obj->GetComponentsInChildren(colliders, true);
  for (auto* c : colliders) c->SetEnabled(false);
  // Without a renderer there is no tween to wait for, so a delayed Destroy keeps the same 0.2 s.
  if (renderers.empty()) {
    engine::Destroy(obj, 0.2f);
    return;
  }
  // The object may be destroyed during the fade, for example together with its target, so the
  // callback holds a Ref and checks it instead of keeping a raw pointer.
  engine::Ref<engine::GameObject> ref(obj);
  // All renderers are already off, so this fade on the first one serves as the delay before
  // destruction.
  engine::DOFade(renderers.front(), 0, 0.2f).OnComplete([ref] {
    if (engine::GameObject* o = ref.Get()) engine::Destroy(o);
  });
}

// RandomObject: the base record of every weighted table entry, and the entry types of the game's tables.
//
// Tables are lists of these records filled in scene content and drawn with GameTools::GetRandomList
// (an entry of weight 0 never wins). Each type reads its fields from content with Configure; a whole
// table is read with ReadRandomTable so that references inside entries bind to stable addresses.
#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "state/ItemType.h"

class RandomObject {
 public:
  int Weight = 0;
  // Content loader: reads "Weight".
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// Target reward-count tables: how many rewards of a kind a target carries.
class RandomReward : public RandomObject {
 public:
  int RewardCount = 0;
  int RewardType = 0;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// Special-level reward table.
class SpLevelRewardItem : public RandomObject {
 public:
  ItemType type = ItemType::Gold;
  float amount = 0;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// Lucky-wheel slot: the reward and the slot's object on the wheel.
class WheelRewardItem : public RandomObject {
 public:
  ItemType type = ItemType::Gold;
  engine::Ref<engine::GameObject> obj;
  float value = 0;
  int angleZ = 0;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// Wheel multiplier strip entry.
class MultipleConfig : public RandomObject {
 public:
  float multiple = 1;
  void Configure(const nlohmann::json& j, engine::ContentContext& ctx);
};

// Components' Configure: reads the list j[field] into `out`, one entry per element. Sized before the
// entries are read, so the object references of entries bind to addresses that do not move.
template <class T>
void ReadRandomTable(const nlohmann::json& j, const char* field, engine::ContentContext& ctx, std::vector<T>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) ctx.Fail(field, "expected a list of entries");
  out.assign(it->size(), T{});
  for (size_t i = 0; i < it->size(); ++i) {
    if (!(*it)[i].is_object()) ctx.Fail(field, "entry " + std::to_string(i) + " is not an object");
    out[i].Configure((*it)[i], ctx);
  }
}

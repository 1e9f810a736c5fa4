/*
 * Loads the weighted table entries from scene content. Each derived type first runs the base
 * Configure for its weight, then reads its own fields, with reward kinds going through
 * ReadItemType.
 */
#include "gameplay/RandomObject.h"

namespace {
// ItemType is stored in content as its number.
void ReadItemType(const nlohmann::json& j, const char* field, engine::ContentContext& ctx, ItemType& out) {
  // Starts from the current kind, so a read that leaves v untouched keeps the default.
  int v = static_cast<int>(out);
  ctx.Read(j, field, v);
  // The check assumes Gold is the lowest and Star the highest number in ItemType; a kind added
  // outside that range would be refused here.
  if (v < static_cast<int>(ItemType::Gold) || v > static_cast<int>(ItemType::Star))
    ctx.Fail(field, "not a reward kind: " + std::to_string(v));
  out = static_cast<ItemType>(v);
}
}  // namespace

void RandomObject::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "Weight", Weight);
  if (Weight < 0) ctx.Fail("Weight", "a weight is never negative");
}

void RandomReward::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  // Configure is not virtual and this one hides the base version, so without this call Weight
  // would stay 0.
  RandomObject::Configure(j, ctx);
  ctx.Read(j, "RewardCount", RewardCount);
  ctx.Read(j, "RewardType", RewardType);
}

void SpLevelRewardItem::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  RandomObject::Configure(j, ctx);
  ReadItemType(j, "type", ctx, type);
  ctx.Read(j, "amount", amount);
}

void WheelRewardItem::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  RandomObject::Configure(j, ctx);
  ReadItemType(j, "type", ctx, type);
  ctx.BindObject(j, "obj", obj);
  ctx.Read(j, "value", value);
  ctx.Read(j, "angleZ", angleZ);
}

void MultipleConfig::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  RandomObject::Configure(j, ctx);
  ctx.Read(j, "multiple", multiple);
}

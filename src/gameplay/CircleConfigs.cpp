/*
 * Reads the target records from JSON and reports bad values through the content context's Fail
 * under their key; nested lists go through ReadRandomTable.
 */
#include "gameplay/CircleConfigs.h"

void RotationVariation::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "time", time);
  ctx.Read(j, "z", z);
  if (time < 0) ctx.Fail("time", "a rotation step never lasts a negative time");
  auto it = j.find("curve");
  // A missing or null curve leaves the member empty, meaning linear progress; only a present but
  // malformed one fails.
  if (it != j.end() && !it->is_null()) {
    std::string error;
    if (!engine::AnimationCurve::FromJson(*it, curve, &error)) ctx.Fail("curve", error);
  }
}

void HardLevel::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ReadRandomTable(j, "rotationConfig", ctx, rotationConfig);
}

void LevelVariation::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "KnifeAngles", KnifeAngles);
  // Both 0 and 360 pass, since both name the +x axis.
  for (int a : KnifeAngles)
    if (a < 0 || a > 360) ctx.Fail("KnifeAngles", "a rim angle lies in 0..360, got " + std::to_string(a));
}

void CircleConfig::Configure(const nlohmann::json& j, engine::ContentContext& ctx) {
  ctx.Read(j, "name", name);
  ReadRandomTable(j, "rewardConfig", ctx, rewardConfig);
}

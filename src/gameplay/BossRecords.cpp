/*
 * Turns lists in the scene content into vectors of configuration records. Each reader gets its
 * list through ListField, replaces the output with default records, then reads the fields over
 * them. Malformed content is reported through ctx.Fail with the field and, for a bad entry, its
 * index.
 */
#include "gameplay/BossRecords.h"

namespace {

// Checks that j[field] is a list and returns it (null when absent).
const nlohmann::json* ListField(const nlohmann::json& j, const char* field, engine::ContentContext& ctx) {
  auto it = j.find(field);
  // An explicit null counts as absent, and the readers then leave `out` untouched. An empty list
  // is different: it passes and empties `out`.
  if (it == j.end() || it->is_null()) return nullptr;
  if (!it->is_array()) ctx.Fail(field, "expected a list of records");
  for (size_t i = 0; i < it->size(); ++i)
    if (!(*it)[i].is_object()) ctx.Fail(field, "entry " + std::to_string(i) + " is not an object");
  // The pointer refers into `j`, so it is valid only as long as `j` lives unchanged.
  return &*it;
}

}  // namespace

void ReadBosses(const nlohmann::json& j, const char* field, engine::ContentContext& ctx, std::vector<Bosses>& out) {
  const nlohmann::json* list = ListField(j, field, ctx);
  if (!list) return;
  out.assign(list->size(), Bosses{});
  for (size_t i = 0; i < list->size(); ++i) {
    ctx.Read((*list)[i], "Bossname", out[i].Bossname);
    ctx.ReadTemplate((*list)[i], "BossPrefab", out[i].BossPrefab);
    // The template is required, while a missing Bossname just stays empty.
    if (out[i].BossPrefab.empty()) ctx.Fail(field, "entry " + std::to_string(i) + " has no BossPrefab");
  }
}

void ReadBossLevelConfigs(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                          std::vector<BossLevelConfig>& out) {
  const nlohmann::json* list = ListField(j, field, ctx);
  if (!list) return;
  out.assign(list->size(), BossLevelConfig{});
  for (size_t i = 0; i < list->size(); ++i) {
    // A key left out keeps the record's default of 1, so an empty entry means levels 1 to 1 with
    // source 1.
    ctx.Read((*list)[i], "miniLevel", out[i].miniLevel);
    ctx.Read((*list)[i], "maxLevel", out[i].maxLevel);
    ctx.Read((*list)[i], "bossSelect", out[i].bossSelect);
  }
}

void ReadLevelStages(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                     std::vector<LevelData>& out) {
  const nlohmann::json* list = ListField(j, field, ctx);
  if (!list) return;
  out.assign(list->size(), LevelData{});
  for (size_t i = 0; i < list->size(); ++i) {
    // Set before reading so that an omitted key keeps them: {"totalStage":7} gives 7 stages and 3
    // lives.
    out[i].totalStage = 5;
    out[i].totalLife = 3;
    ctx.Read((*list)[i], "totalStage", out[i].totalStage);
    ctx.Read((*list)[i], "totalLife", out[i].totalLife);
    // Circle takes the stage equal to totalStage as the boss stage, so a level needs at least one.
    if (out[i].totalStage < 1) ctx.Fail(field, "entry " + std::to_string(i) + ": totalStage must be at least 1");
  }
}

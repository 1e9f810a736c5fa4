// Boss records of the play session's configuration: the boss looks and names (`Bosses`), the level bands
// that pick a boss difficulty source (`BossLevelConfig`), and the content reader of the level table rows.
// Read by GamePlayManager::Configure from the game scene.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "state/LevelData.h"

// One boss: the name the stage label shows during the boss stage and its target template.
struct Bosses {
  std::string Bossname;
  std::string BossPrefab;  // a target template name (its root carries a Circle)
};

// A level band [miniLevel, maxLevel] choosing entry bossSelect (1-based) of BossConfigPrefabs.
struct BossLevelConfig {
  int miniLevel = 1;
  int maxLevel = 1;
  int bossSelect = 1;
};

// GamePlayManager::Configure: reads a list of {"Bossname":..., "BossPrefab":{"template":...}}; the
// templates are checked to exist.
void ReadBosses(const nlohmann::json& j, const char* field, engine::ContentContext& ctx, std::vector<Bosses>& out);
// GamePlayManager::Configure: reads a list of {"miniLevel":..,"maxLevel":..,"bossSelect":..}.
void ReadBossLevelConfigs(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                          std::vector<BossLevelConfig>& out);
// GamePlayManager::Configure: reads the level table, a list of {"totalStage":..,"totalLife":..}. A row
// leaves out a field to take the usual value (5 stages, 3 lives).
void ReadLevelStages(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                     std::vector<LevelData>& out);

// LevelData: one row of the play session's level table (stages per level, lives per attempt).
// The table itself is content of the play session; GameManager::GetCurrentLevelStageConfig reads it
// through the play-session hooks.
#pragma once

struct LevelData {
  int totalStage = 0;
  int totalLife = 0;
};

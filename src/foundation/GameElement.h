// GameElement: the channels of the event center. The game itself uses Default.
#pragma once
#include <cstdint>

enum class GameElement : int32_t {
  None = 0,
  Default = 1,
  Module = 2,
  SafeScene = 3,
  FightScene = 4,
  Audio = 5,
  Video = 6,
  Hero = 7,
  Monster = 8,
  Npc = 9,
};

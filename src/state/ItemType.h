// ItemType: the kinds of reward a target, chest or wheel can pay. Shared by every game folder; the values
// are stored in content tables, so they never change.
#pragma once
#include <cstdint>

enum class ItemType : int32_t {
  Gold = 1,
  Money = 2,
  Boom = 3,
  Knife = 4,
  Circle = 5,
  Star = 6,
};

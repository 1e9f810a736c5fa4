// SignItem: one day tile of the check-in panel ("Bg/mid/1".."7"), drawn by SignLayer::Init.
//
// Children: "text_title" ("Hari {day}"), "text_count" ("+{amount}"), "img_icon" (while not claimed),
// "img_complete" (once claimed). Init also renames the tile to the day number. Main thread only.
// Content: {"type":"SignItem"}.
#pragma once
#include "engine/core/Component.h"

class SignItem : public engine::Component {
 public:
  void Init(int day, int amount, bool iscomplete);
};

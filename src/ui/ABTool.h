// ABTool: hides its object for players outside one group of the check-in A/B slot.
//
// Placed on screen objects that only one group sees (check-in and online-box entries, top-bar layout).
// When the component is created: if `setEnable` and the player's Sign letter differs from `ab` (upper
// case), the object is deactivated. Content fields: "setEnable" (default true), "ab" (default "A").
#pragma once
#include <string>

#include "engine/core/Component.h"

class ABTool : public engine::Component {
 public:
  bool setEnable = true;  // whether the tool acts at all
  std::string ab = "A";   // the letter for which the object stays visible

  void Configure(const nlohmann::json& j, engine::ContentContext& ctx) override;
  void Awake() override;
};

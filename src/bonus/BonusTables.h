// BonusTables: the records of the special level's and the lucky wheel's reward tables, and how a
// component reads them from a content table file.
//
// The tables live in content/tables/ as JSON with the tables' own field names; a component names its
// file with {"table":"tables/SpLevelRewards.json"} (fields written inline in the component win over the
// file's). Entry records that are weighted (`SpLevelRewardItem`, `WheelRewardItem`, `MultipleConfig`) are
// the shared RandomObject types of gameplay/RandomObject.h. Read by G_SpRewardConfig and WheelController.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "gameplay/RandomObject.h"
#include "state/ItemType.h"

// One cash band's break rewards of a cash chest.
struct SplevelRewardList {
  std::string name;
  std::vector<SpLevelRewardItem> list;
};

// One cash band's eight wheel slots.
struct WheelRewardList {
  std::string name;
  std::vector<WheelRewardItem> list;
};

// One scripted wheel result (the wheels after levels 1 to 10).
struct WheelRewardResult {
  float value = 0;
  ItemType type = ItemType::Gold;  // not read by the rules
  float multiple = 1;
};

namespace bonus {

// Component Configure: the component's fields merged over the table file named by j["table"] (when
// given). A missing or unreadable file is a content error naming the field.
nlohmann::json WithTable(const nlohmann::json& j, engine::ContentContext& ctx);

// Reads a list of {"name":..., "list":[entries]} into `out`.
template <class List>
void ReadBandLists(const nlohmann::json& j, const char* field, engine::ContentContext& ctx, std::vector<List>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) ctx.Fail(field, "expected a list of bands");
  out.assign(it->size(), List{});
  for (size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& band = (*it)[i];
    if (!band.is_object()) ctx.Fail(field, "band " + std::to_string(i) + " is not an object");
    ctx.Read(band, "name", out[i].name);
    ReadRandomTable(band, "list", ctx, out[i].list);
  }
}

// Reads the scripted wheel results.
void ReadWheelResults(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                      std::vector<WheelRewardResult>& out);

}  // namespace bonus

#include "rewards/FragmentPrizes.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace FragmentPrizes {
namespace {
struct Table {
  int cost = 1000;
  std::vector<FragmentPrize> prizes;
};
// Read from the content each time (the content keeps the parsed file): no copy outlives a content change.
Table Get() {
  Table t;
  try {
    const nlohmann::json& j = engine::Content::Json("tables/FragmentPrizes.json");
    t.cost = j.value("cost", 1000);
    for (const auto& p : j.at("prizes")) t.prizes.push_back({p.at("name").get<std::string>(), p.value("sprite", "")});
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("FragmentPrizes: tables/FragmentPrizes.json unreadable: ") + e.what());
    t.prizes.clear();
  }
  return t;
}
}  // namespace

int Cost() { return Get().cost; }
std::vector<FragmentPrize> All() { return Get().prizes; }

}  // namespace FragmentPrizes

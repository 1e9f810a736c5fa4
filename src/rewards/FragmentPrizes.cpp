/*
 * Loads the prize table on first use and serves its cost and prizes from one static Table. Cost,
 * All and Reload share it through Get, which reads the file whenever the loaded flag is down.
 */
#include "rewards/FragmentPrizes.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace FragmentPrizes {
namespace {
struct Table {
  bool loaded = false;
  int cost = 1000;
  std::vector<FragmentPrize> prizes;
};
Table& Get() {
  static Table t;
  if (t.loaded) return t;
  // Set before the read, so an unreadable file is tried and logged once, not on each call.
  t.loaded = true;
  t.prizes.clear();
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
const std::vector<FragmentPrize>& All() { return Get().prizes; }
// The next Get clears and refills the same vector, so references to single prizes must not be kept
// across a reload.
void Reload() { Get().loaded = false; }

}  // namespace FragmentPrizes

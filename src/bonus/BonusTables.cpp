/*
 * Prepares bonus settings read from JSON: one function fills an object up from a named table file,
 * the other turns a result list into checked wheel entries. Problems are reported through the
 * content context under the field's name.
 */
#include "bonus/BonusTables.h"

namespace bonus {

nlohmann::json WithTable(const nlohmann::json& j, engine::ContentContext& ctx) {
  auto it = j.find("table");
  if (it == j.end() || it->is_null()) return j;
  if (!it->is_string()) ctx.Fail("table", "expected the name of a table file");
  const std::string file = it->get<std::string>();
  if (!engine::Content::Exists(file)) ctx.Fail("table", "no table file '" + file + "'");
  nlohmann::json merged;
  try {
    merged = engine::Content::Json(file);
  } catch (const std::exception& e) {
    ctx.Fail("table", e.what());
  }
  if (!merged.is_object()) ctx.Fail("table", "'" + file + "' is not an object");
  // The object's own fields win over the file's: a file with a=1, b=2 and an object with b=5 give
  // a=1, b=5. Nested values are replaced whole.
  for (auto f = j.begin(); f != j.end(); ++f)
    if (f.key() != "table") merged[f.key()] = f.value();
  return merged;
}

void ReadWheelResults(const nlohmann::json& j, const char* field, engine::ContentContext& ctx,
                      std::vector<WheelRewardResult>& out) {
  auto it = j.find(field);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array()) ctx.Fail(field, "expected a list of results");
  // Earlier contents are discarded, whereas an absent or null field leaves `out` untouched.
  out.assign(it->size(), WheelRewardResult{});
  for (size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& r = (*it)[i];
    if (!r.is_object()) ctx.Fail(field, "result " + std::to_string(i) + " is not an object");
    ctx.Read(r, "value", out[i].value);
    ctx.Read(r, "multiple", out[i].multiple);
    // Read as a plain int, so the range is checked before the cast to ItemType.
    int type = static_cast<int>(out[i].type);
    ctx.Read(r, "type", type);
    if (type != static_cast<int>(ItemType::Gold) && type != static_cast<int>(ItemType::Money))
      ctx.Fail(field, "result " + std::to_string(i) + ": type is 1 (gold) or 2 (cash)");
    out[i].type = static_cast<ItemType>(type);
  }
}

}  // namespace bonus

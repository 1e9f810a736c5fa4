// JSON forms of the engine's value types, for content and settings:
//   Vec2: [x, y]      Vec3: [x, y, z]      Color: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Math.h"

namespace engine {

inline void from_json(const nlohmann::json& j, Vec2& v) {
  if (j.is_array() && j.size() == 2) {
    v = {j[0].get<float>(), j[1].get<float>()};
  } else if (j.is_number()) {
    float f = j.get<float>();
    v = {f, f};
  } else {
    throw std::invalid_argument("expected [x, y]");
  }
}
inline void to_json(nlohmann::json& j, const Vec2& v) { j = nlohmann::json::array({v.x, v.y}); }

inline void from_json(const nlohmann::json& j, Vec3& v) {
  if (!j.is_array() || j.size() != 3) throw std::invalid_argument("expected [x, y, z]");
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

inline void from_json(const nlohmann::json& j, Color& c) {
  if (j.is_string()) {
    if (!Color::Parse(j.get<std::string>().c_str(), c)) throw std::invalid_argument("expected #RRGGBB");
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.f};
  } else {
    throw std::invalid_argument("expected a colour");
  }
}

}  // namespace engine

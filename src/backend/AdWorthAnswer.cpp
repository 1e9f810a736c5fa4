#include "backend/AdWorthAnswer.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

AdWorthReading ReadAdWorthAnswer(const std::string& body) {
  AdWorthReading r;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    r.problem = "is not a JSON object";
    return r;
  }
  auto status = j.find("status");
  bool ok = status != j.end() && ((status->is_number_integer() && status->get<int64_t>() == 1) ||
                                  (status->is_number_unsigned() && status->get<uint64_t>() == 1) ||
                                  (status->is_string() && status->get<std::string>() == "1"));
  auto data = j.find("data");
  if (!ok || data == j.end() || !data->is_object() || !data->contains("worth")) {
    r.problem = "without status 1 and data.worth";
    return r;
  }
  const auto& w = (*data)["worth"];
  double v = 0;
  if (w.is_number()) {
    v = w.get<double>();
  } else if (w.is_string()) {
    const std::string s = w.get<std::string>();
    // strtod, not stod: no exception to catch, and the whole text must be the number.
    char* end = nullptr;
    v = s.empty() ? 0 : std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size()) {
      r.problem = "has a data.worth that is not a number";
      return r;
    }
  } else {
    r.problem = "has a data.worth that is not a number";
    return r;
  }
  if (!std::isfinite(v)) {
    r.problem = "has a data.worth that is not a finite number";
    return r;
  }
  r.worth = v;
  return r;
}

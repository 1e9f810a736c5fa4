// libFuzzer target: any answer body to an ad-worth report is read without a crash or sanitizer report;
// a reading has either a finite worth and no problem, or no worth and a problem.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "backend/AdWorthAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  AdWorthReading r = ReadAdWorthAnswer(body);
  if (r.worth.has_value() == !r.problem.empty()) __builtin_trap();
  if (r.worth && !std::isfinite(*r.worth)) __builtin_trap();
  return 0;
}

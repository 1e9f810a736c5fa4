// ReportFigures: money figures of the run reports (autoplay and --report) as the player sees them.
// Called by Bot::Report and app::ReportFields.
#pragma once
#include <cmath>

namespace autoplay {

// A balance rounded to the cents shown on screen, as the double nearest to that decimal: a stored 0.15f
// reports as 0.15, not 0.15000000596046448.
inline double Cents(float money) {
  if (!std::isfinite(money)) return 0.0;
  return std::nearbyint(static_cast<double>(money) * 100.0) / 100.0;
}

}  // namespace autoplay

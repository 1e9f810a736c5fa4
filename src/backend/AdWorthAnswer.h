// AdWorthAnswer: reads the backend's answer to an ad-worth report ({"status":1,"data":{"worth":N}}).
//
// Called by AdminService::worthAction with the answer body, and by the ad-worth fuzz target. Pure: no
// logging, no state; any text gives a reading and nothing is thrown.
#pragma once
#include <optional>
#include <string>

struct AdWorthReading {
  std::optional<double> worth;  // data.worth when the answer is well formed with status 1
  std::string problem;          // why there is no worth ("is not a JSON object", ...); empty otherwise
};

// `status` counts when it is the number 1 or the text "1"; `worth` may be a number or a decimal text
// (whole text, finite). Anything else gives no worth and a problem.
AdWorthReading ReadAdWorthAnswer(const std::string& body);

// FragmentPrizes: the prizes the fragment exchange names (content/tables/FragmentPrizes.json).
//
// {"cost":1000, "prizes":[{"name":"...", "sprite":"..."}, ...]}. The check-in panel's ticker shows one of
// them per line ("1000 fragmen = <name>") and the fragment exchange lists them. Read from the content at each
// call (which keeps the parsed file); a missing or malformed table logs a line and reads as no prizes.
#pragma once
#include <string>
#include <vector>

struct FragmentPrize {
  std::string name;
  std::string sprite;
};

namespace FragmentPrizes {
// Fragments a prize costs (1000).
int Cost();
std::vector<FragmentPrize> All();
}  // namespace FragmentPrizes

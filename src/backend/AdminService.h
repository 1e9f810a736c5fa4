// AdminService: the signed reports the game sends to the studio's backend (device, login, ad worth,
// A/B groups). Reports never change game state. Main thread only.
#pragma once
#include <string>

class AdminService {
 public:
  // Reports an A/B slot assignment once per test name and installation (guard key "ab_" + test_name).
  static void ReportABTest(const std::string& test_name, const std::string& test_group, int num);
};

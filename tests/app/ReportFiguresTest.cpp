// Report money figures are the cents the player sees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/autoplay/ReportFigures.h"

TEST(ReportFigures, MoneyIsRoundedToTheCentsShown) {
  struct Case {
    float money;
    const char* json;
  };
  const Case cases[] = {{0.15f, "0.15"}, {0.1f, "0.1"}, {12.345f, "12.35"}, {0.0f, "0.0"}, {2.0f, "2.0"},
                        {1234.994f, "1234.99"}, {std::nanf(""), "0.0"}};
  for (const Case& c : cases) {
    nlohmann::json j;
    // Stored directly, 0.15f would widen to a double and print as 0.15000000596046448. Cents
    // rounds it to 0.15 first, and turns a NaN into 0.
    j["money"] = autoplay::Cents(c.money);
    EXPECT_EQ(j["money"].dump(), c.json) << c.money;
  }
}

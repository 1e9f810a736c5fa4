// SplitFields: how a stored list reads back, the edges a damaged or hand-made value meets included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TextFields.h"

TEST(TextFields, SplitKeepsEmptyFieldsButNoneAfterALastSeparator) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", {}},
      {"7", {"7"}},
      {"1;2;3", {"1", "2", "3"}},
      {"1;;3", {"1", "", "3"}},
      {";2", {"", "2"}},
      {"1;", {"1"}},
      {"1;;", {"1", ""}},
      {";", {""}},
      {"a,b", {"a,b"}},  // another separator is part of a field
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.text, ';'), c.fields) << '"' << c.text << '"';
  EXPECT_EQ(SplitFields("id1,id2,", ','), (std::vector<std::string>{"id1", "id2"}));
}

#include "foundation/TextFields.h"

#include <sstream>

std::vector<std::string> SplitFields(const std::string& text, char sep) {
  std::vector<std::string> fields;
  std::stringstream in(text);
  std::string field;
  while (std::getline(in, field, sep)) fields.push_back(field);
  return fields;
}

// TextFields: the fields of a stored text list such as "base;in;out" or "id1,id2".
#pragma once
#include <string>
#include <vector>

// The fields of `text` cut at every `sep`, empty ones kept, except that an empty text has no field and a
// last `sep` ends the last field instead of opening an empty one: "a;;b" is {"a", "", "b"}, "a;" is {"a"}.
std::vector<std::string> SplitFields(const std::string& text, char sep);

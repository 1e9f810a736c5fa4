// ReadEnum: reads a content field naming one of a few choices ("filled", "radial360", "overlay"),
// case-insensitively; any other text is a content error listing the choices.
#pragma once
#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/Content.h"

namespace engine {

template <class E>
void ReadEnum(ContentContext& ctx, const nlohmann::json& j, const char* field,
              std::initializer_list<std::pair<const char*, E>> choices, E& out) {
  std::string text;
  ctx.Read(j, field, text);
  if (text.empty()) return;
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string want = lower(text), list;
  for (const auto& [name, value] : choices) {
    if (lower(name) == want) {
      out = value;
      return;
    }
    list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
  }
  ctx.Fail(field, "expected one of " + list + ", got \"" + text + "\"");
}

}  // namespace engine

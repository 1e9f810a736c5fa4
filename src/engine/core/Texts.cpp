#include "engine/core/Texts.h"

#include <utility>

namespace engine {

void Texts::Install(Lookup lookup) { lookup_ = std::move(lookup); }

std::string Texts::Get(const std::string& key, const std::string& fallback) {
  if (!lookup_) return fallback;
  std::string text = lookup_(key);
  return text.empty() ? fallback : text;
}

std::string Texts::Fill(std::string text, std::initializer_list<std::string> args) {
  int i = 0;
  for (const std::string& a : args) {
    const std::string mark = "{" + std::to_string(i++) + "}";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + a.size()))
      text.replace(at, mark.size(), a);
  }
  return text;
}

void Texts::SetNumberStyle(char thousands, char decimal) {
  thousands_ = thousands;
  decimal_ = decimal;
}

}  // namespace engine

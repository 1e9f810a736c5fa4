// libFuzzer target: any text given to the language table reader is split and read without a crash or
// sanitizer report; a table that reads has one item per row after the header.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/LanguageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto rows = LanguageManager::ReadCsv(text);
  std::string error;
  const auto cfg = LanguageManager::ParseTable(text, &error);
  if (!cfg && error.empty()) __builtin_trap();  // a refusal always says why
  if (cfg && !rows.empty() && cfg->items.size() != rows.size() - 1) __builtin_trap();
  return 0;
}

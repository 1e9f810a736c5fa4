// TextMarkup: the colour tags labels may carry, "<color=#RRGGBB>...</color>" (or #RRGGBBAA), nestable.
//
// A tag counts only when it is well formed and paired; anything else (unknown tags, a bad colour, an
// unclosed <color>, a stray </color>, a lone '<') is ordinary text and is drawn as written.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A stretch of text in one colour (UTF-8, may hold '\n').
struct TextRun {
  std::string text;
  Color color;
  bool operator==(const TextRun&) const = default;
};

// Splits `utf8` into runs; text outside any tag gets `base`. Adjacent runs of one colour are merged and
// empty runs dropped.
std::vector<TextRun> ParseColorMarkup(std::string_view utf8, Color base);

}  // namespace engine

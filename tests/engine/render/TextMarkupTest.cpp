// Colour markup: which text gets which colour, and which tags are drawn literally.
#include <gtest/gtest.h>

#include "engine/render/TextMarkup.h"

using namespace engine;

namespace {
const Color W = Color::White(), R{1, 0, 0, 1}, G{0, 1, 0, 1}, Gh{0, 1, 0, 0x80 / 255.f}, B{0, 0, 1, 1};
}

TEST(TextMarkup, SplitsIntoColouredRuns) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<TextRun> want;
  };
  const Case cases[] = {
      {"plain", "Stage 5", {{"Stage 5", W}}},
      {"one tag", "Get <color=#FF0000>100</color> coins", {{"Get ", W}, {"100", R}, {" coins", W}}},
      {"lower-case hex and alpha", "<color=#00ff0080>half</color>", {{"half", Gh}}},
      {"nested",
       "a<color=#FF0000>b<color=#0000FF>c</color>d</color>e",
       {{"a", W}, {"b", R}, {"c", B}, {"d", R}, {"e", W}}},
      {"line breaks stay in runs", "x\n<color=#00FF00>y\nz</color>", {{"x\n", W}, {"y\nz", G}}},
      {"same colour merges", "<color=#FFFFFF>a</color>b", {{"ab", W}}},
      {"empty tag pair", "a<color=#FF0000></color>b", {{"ab", W}}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseColorMarkup(c.text, W), c.want);
  }
}

TEST(TextMarkup, MalformedOrUnknownTagsAreText) {
  const char* literal[] = {
      "<color=#FF00>x</color>",    // bad colour: neither the opening nor its close is a tag
      "<color=red>x</color>",      // names are not colours here
      "<b>bold</b>",               // unknown tag
      "x</color>",                 // stray close
      "<color=#FF0000>unclosed",   // opening without a close
      "<color=#FF0000",            // no '>'
      "1 < 2 > 0",
  };
  for (const char* text : literal) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseColorMarkup(text, W), (std::vector<TextRun>{{text, W}}));
  }
  // A stray close after a good pair stays text; the good pair still colours.
  EXPECT_EQ(ParseColorMarkup("<color=#0000FF>a</color></color>", W),
            (std::vector<TextRun>{{"a", B}, {"</color>", W}}));
  // An unclosed outer tag is text while the inner pair still works.
  EXPECT_EQ(ParseColorMarkup("<color=#FF0000>a<color=#0000FF>b</color>", W),
            (std::vector<TextRun>{{"<color=#FF0000>a", W}, {"b", B}}));
}

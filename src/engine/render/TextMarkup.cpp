/*
 * Turns a tagged string into coloured runs. Tokenise cuts the source into text and well-formed
 * tags, ParseColorMarkup then marks the tags that have a partner, and a last walk emits text under
 * a colour stack. Pairing has to finish first, because whether an opening tag is markup or plain
 * text depends on what follows it.
 */
#include "engine/render/TextMarkup.h"

namespace engine {
namespace {

struct Token {
  enum Kind { Text, Open, Close } kind;
  std::string_view text;  // the source characters (drawn when the tag turns out unpaired)
  Color color;            // Open only
  bool paired = false;
};

// The tokens hold views into `s`, which must outlive them; joined in order they give back the
// whole source.
std::vector<Token> Tokenise(std::string_view s) {
  std::vector<Token> out;
  constexpr std::string_view kOpen = "<color=", kClose = "</color>";
  size_t textStart = 0, i = 0;
  auto flush = [&](size_t end) {
    if (end > textStart) out.push_back({Token::Text, s.substr(textStart, end - textStart), {}});
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    if (s.substr(i, kClose.size()) == kClose) {
      flush(i);
      out.push_back({Token::Close, s.substr(i, kClose.size()), {}});
      i += kClose.size();
      textStart = i;
      continue;
    }
    if (s.substr(i, kOpen.size()) == kOpen) {
      // Without a '>' or a valid colour, textStart stays put, so the tag's characters join the
      // surrounding text.
      size_t end = s.find('>', i);
      Color c;
      if (end != std::string_view::npos &&
          Color::Parse(std::string(s.substr(i + kOpen.size(), end - i - kOpen.size())).c_str(), c)) {
        flush(i);
        out.push_back({Token::Open, s.substr(i, end + 1 - i), c});
        i = end + 1;
        textStart = i;
        continue;
      }
    }
    ++i;  // not a tag we know: the '<' is text
  }
  flush(s.size());
  return out;
}

}  // namespace

std::vector<TextRun> ParseColorMarkup(std::string_view utf8, Color base) {
  std::vector<Token> tokens = Tokenise(utf8);
  // Pair each </color> with the nearest unpaired opening before it.
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Open) {
      open.push_back(i);
    } else if (tokens[i].kind == Token::Close && !open.empty()) {
      // In "<color=#FF0000>a<color=#00FF00>b</color>" the close pairs with the green tag, and the
      // red one is drawn as written.
      tokens[open.back()].paired = tokens[i].paired = true;
      open.pop_back();
    }
  }
  std::vector<TextRun> runs;
  // `base` is never popped, since each paired close removes only what its own opening pushed.
  std::vector<Color> stack{base};
  auto emit = [&](std::string_view text) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == stack.back()) runs.back().text += text;
    else runs.push_back({std::string(text), stack.back()});
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Open && t.paired) stack.push_back(t.color);
    else if (t.kind == Token::Close && t.paired) stack.pop_back();
    else emit(t.text);
  }
  return runs;
}

}  // namespace engine

// Sections: fonts · layout (tokens, wrapping, lines) · compositing · cache.
#include "engine/render/TextRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextMarkup.h"

namespace engine {
namespace {

// One colour stretch of a line, drawn with a single SDL_ttf call per pass.
struct Segment {
  std::string text;
  Color color;
  int x = 0;  // from the line's left edge, pixels
};

// `width` covers the glyphs only; the outline's padding is added once, in Layout.
struct Line {
  std::vector<Segment> segs;
  int width = 0;
};

// The fonts belong to Impl's font map, so a Layout must not be used after CloseFonts.
struct Layout {
  std::vector<Line> lines;
  TTF_Font* font = nullptr;
  TTF_Font* outlineFont = nullptr;
  int outline = 0;   // pixels the outline reaches beyond the glyphs (the image's padding)
  int lineStep = 0;  // pixels from one line's top to the next
  int width = 0, height = 0;  // of the image, padding included
};

// One word, one run of spaces or one line break, possibly spanning colour runs.
struct Token {
  enum Kind { Word, Space, Break } kind;
  std::vector<TextRun> parts;
};

// Regroups colour runs into units for wrapping. A colour change does not end a word: red "ab"
// followed by blue "cd" is one Word with two parts, so a line cannot wrap at the colour change.
std::vector<Token> Tokenise(const std::vector<TextRun>& runs) {
  std::vector<Token> out;
  for (const TextRun& run : runs) {
    for (char ch : run.text) {
      // Dropping '\r' makes "\r\n" count as one break.
      if (ch == '\r') continue;
      Token::Kind k = ch == '\n' ? Token::Break : ch == ' ' ? Token::Space : Token::Word;
      // Each '\n' gets its own Break, so blank lines survive; words and spaces extend the last
      // token of their kind.
      if (k == Token::Break || out.empty() || out.back().kind != k) out.push_back({k, {}});
      if (k == Token::Break) continue;
      auto& parts = out.back().parts;
      if (parts.empty() || !(parts.back().color == run.color)) parts.push_back({"", run.color});
      parts.back().text += ch;
    }
  }
  return out;
}

// Returns the index just past the UTF-8 character at `i` by skipping continuation bytes
// (10xxxxxx). For the two bytes C3 A9 it goes from 0 to 2, so a broken word never splits a
// character.
size_t NextCodepoint(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Straight-alpha "over": draws `src` (RGBA32 surface) onto `dst` at (x, y), its alpha scaled by `alpha`.
void Composite(Image& dst, SDL_Surface* src, int x, int y, float alpha) {
  const auto* base = static_cast<const uint8_t*>(src->pixels);
  for (int sy = 0; sy < src->h; ++sy) {
    int dy = y + sy;
    if (dy < 0 || dy >= dst.height) continue;
    // Rows are stepped by pitch, because SDL may pad them beyond w * 4 bytes.
    const uint8_t* s = base + static_cast<size_t>(sy) * src->pitch;
    for (int sx = 0; sx < src->w; ++sx, s += 4) {
      int dx = x + sx;
      if (dx < 0 || dx >= dst.width || s[3] == 0) continue;
      uint8_t* d = dst.At(dx, dy);
      float sa = s[3] / 255.0f * alpha, da = d[3] / 255.0f;
      // Colours are weighted by alpha and divided by `oa` again, since the image keeps straight
      // alpha. White at half alpha over opaque black gives oa = 1 and 255 * 0.5, rounded to 128;
      // over a transparent pixel the source colour stays unchanged.
      float oa = sa + da * (1 - sa);
      // Guards the division below when `alpha` is 0.
      if (oa <= 0) continue;
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<uint8_t>(std::lround((s[c] * sa + d[c] * da * (1 - sa)) / oa));
      d[3] = static_cast<uint8_t>(std::lround(oa * 255));
    }
  }
}

}  // namespace

struct TextRenderer::Impl {
  std::string fontDir;
  size_t capacity;
  std::unordered_map<uint64_t, TTF_Font*> fonts;
  std::set<std::string> failedFonts;  // reported once each
  bool ttfReady = false;

  struct Entry {
    std::string key;
    Sprite sprite;
  };
  std::list<Entry> lru;  // most recent first; list nodes keep the sprites' addresses
  // Each iterator points at the `lru` node with the same key; both containers must change
  // together.
  std::unordered_map<std::string, std::list<Entry>::iterator> index;

  // ---- fonts ----

  TTF_Font* Font(bool bold, int px, int outline) {
    if (!ttfReady) return nullptr;
    // Packs the three values into separate bits: bold, outline 2 and 32 px give
    // 0x8000000200000020. The outline is part of the key because it is a setting of the opened
    // font, and the plain font must keep its own metrics for layout.
    uint64_t key = (uint64_t(bold) << 63) | (uint64_t(outline) << 32) | uint32_t(px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    std::string path = fontDir + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
    // Failure is remembered by path, so one failed open stops further attempts at other sizes too.
    if (failedFonts.count(path)) return nullptr;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) {
      failedFonts.insert(path);
      Log::Error("text: " + path + ": " + TTF_GetError());
      return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts[key] = f;
    return f;
  }

  void CloseFonts() {
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
    fonts.clear();
  }

  // ---- layout ----

  static int Width(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (!s.empty()) TTF_SizeUTF8(f, s.c_str(), &w, &h);
    return w;
  }

  static int Width(TTF_Font* f, const std::vector<TextRun>& parts) {
    int w = 0;
    for (const auto& p : parts) w += Width(f, p.text);
    return w;
  }

  // Shared by Render, Measure and RenderImage, so their sizes agree. Returns false for empty text,
  // a missing font or a layout with no width; in the last case `out` is still filled in, which
  // Measure uses.
  bool Arrange(const std::string& utf8, const TextStyle& st, float scale, Layout& out) {
    if (utf8.empty()) return false;
    // Size 32 at scale 1.5 becomes 48 px; the lower bound of 1 keeps tiny scales from asking for a
    // zero-size font.
    int px = std::max(1, static_cast<int>(std::lround(st.size * scale)));
    out.outline = st.outlineWidth > 0 && st.outline.a > 0
                      ? std::max(1, static_cast<int>(std::lround(st.outlineWidth * scale)))
                      : 0;
    out.font = Font(st.bold, px, 0);
    if (!out.font) return false;
    if (out.outline > 0 && !(out.outlineFont = Font(st.bold, px, out.outline))) return false;
    TTF_Font* f = out.font;
    int maxW = st.maxWidth > 0 ? std::max(1, static_cast<int>(std::lround(st.maxWidth * scale))) : INT_MAX;

    // Greedy wrapping on word boundaries; spaces where a line wraps are dropped.
    std::vector<std::vector<TextRun>> lines(1);
    int lineW = 0;
    // Spaces wait here until a word follows on the same line, so those at a line's end never count
    // towards its width or shift its alignment.
    std::vector<TextRun> spaces;
    auto append = [](std::vector<TextRun>& line, const std::vector<TextRun>& parts) {
      for (const auto& p : parts) {
        if (!line.empty() && line.back().color == p.color) line.back().text += p.text;
        else line.push_back(p);
      }
    };
    auto newLine = [&] {
      lines.emplace_back();
      lineW = 0;
      spaces.clear();
    };
    for (const Token& t : Tokenise(ParseColorMarkup(utf8, st.color))) {
      if (t.kind == Token::Break) {
        newLine();
      } else if (t.kind == Token::Space) {
        append(spaces, t.parts);
      } else {
        int sw = Width(f, spaces), ww = Width(f, t.parts);
        // With maxW 100, lineW 60 and a space of 5, a word of 35 just fits and one of 40 wraps. An
        // empty line is never wrapped, which would only leave a blank line behind.
        if (!lines.back().empty() && lineW + sw + ww > maxW) {
          newLine();
        } else {
          append(lines.back(), spaces);
          lineW += sw;
          spaces.clear();
        }
        if (ww <= maxW) {
          append(lines.back(), t.parts);
          lineW += ww;
          continue;
        }
        // A word wider than the whole line: break it between characters.
        for (const TextRun& part : t.parts) {
          size_t i = 0;
          while (i < part.text.size()) {
            size_t j = NextCodepoint(part.text, i);
            std::string ch = part.text.substr(i, j - i);
            int cw = Width(f, ch);
            // The lineW > 0 test lets a character wider than maxW stand alone on its line instead
            // of leaving an empty line before it.
            if (lineW > 0 && lineW + cw > maxW) newLine();
            append(lines.back(), {{ch, part.color}});
            lineW += cw;
            i = j;
          }
        }
      }
    }

    // Positions are measured afresh from the merged runs; lineW was a sum of separately measured
    // pieces and served only to choose the breaks.
    out.lines.clear();
    int widest = 0;
    for (auto& runs : lines) {
      Line line;
      for (auto& r : runs) {
        line.segs.push_back({std::move(r.text), r.color, line.width});
        line.width += Width(f, line.segs.back().text);  // measured whole, so kerning inside a run counts
      }
      widest = std::max(widest, line.width);
      out.lines.push_back(std::move(line));
    }
    out.lineStep = static_cast<int>(std::lround(TTF_FontLineSkip(f) * st.lineSpacing));
    // The last line counts with its full font height, not a step: three lines with step 40 and
    // height 38 make 118 px.
    int textH = static_cast<int>(out.lines.size() - 1) * out.lineStep + TTF_FontHeight(f);
    out.width = widest + 2 * out.outline;
    out.height = textH + 2 * out.outline;
    return widest > 0;
  }

  // ---- compositing ----

  static void Draw(const Layout& lay, const TextStyle& st, Image& img) {
    // Expects a layout for which Arrange returned true, as both fonts and sizes come from it.
    img.Resize(lay.width, lay.height);
    // Lines are aligned within the width without padding: for inner 100 and a line of 60, x is 0,
    // 20 or 40 for left, centre and right.
    int inner = lay.width - 2 * lay.outline;
    auto lineX = [&](const Line& l) {
      switch (st.align) {
        case TextStyle::Left: return 0;
        case TextStyle::Right: return inner - l.width;
        case TextStyle::Center: break;
      }
      return (inner - l.width) / 2;
    };
    auto drawPass = [&](TTF_Font* font, bool outlinePass) {
      for (size_t i = 0; i < lay.lines.size(); ++i) {
        const Line& l = lay.lines[i];
        for (const Segment& s : l.segs) {
          // Nothing to draw for spaces alone; their width is already in the x of the segments
          // after them.
          if (s.text.find_first_not_of(' ') == std::string::npos) continue;
          Color c = outlinePass ? st.outline : s.color;
          // Alpha stays at 255 here and is applied in Composite, so it is not multiplied in twice.
          SDL_Color fg{255, 255, 255, 255};
          fg.r = static_cast<Uint8>(std::lround(Clamp01(c.r) * 255));
          fg.g = static_cast<Uint8>(std::lround(Clamp01(c.g) * 255));
          fg.b = static_cast<Uint8>(std::lround(Clamp01(c.b) * 255));
          SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, s.text.c_str(), fg);
          if (!glyphs) continue;
          SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
          SDL_FreeSurface(glyphs);
          if (!rgba) continue;
          // The outline's glyphs are grown by `outline` on every side, so they start at the padding's edge.
          int x = lineX(l) + s.x + (outlinePass ? 0 : lay.outline);
          int y = static_cast<int>(i) * lay.lineStep + (outlinePass ? 0 : lay.outline);
          if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
          Composite(img, rgba, x, y, Clamp01(c.a));
          if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
          SDL_FreeSurface(rgba);
        }
      }
    };
    // All outlines go down before any fill, so the outline of one letter or line cannot cover its
    // neighbour's fill.
    if (lay.outlineFont) drawPass(lay.outlineFont, true);
    drawPass(lay.font, false);
  }

  // ---- cache ----

  static std::string Key(const std::string& utf8, const TextStyle& st) {
    // The key is the text, a NUL and the raw bytes of the style, so styles match only when bitwise
    // equal. The display scale is not in it, which is why SetScale must empty the cache.
    std::string k = utf8;
    k.push_back('\0');
    auto add = [&](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
    // A style field that changes the picture must be added here or to `flags`, otherwise different
    // looks would share one sprite.
    float f[] = {st.size,      st.color.r,   st.color.g,   st.color.b,   st.color.a,     st.maxWidth,
                 st.lineSpacing, st.outline.r, st.outline.g, st.outline.b, st.outline.a, st.outlineWidth};
    add(f, sizeof f);
    char flags[] = {static_cast<char>(st.bold), static_cast<char>(st.align)};
    add(flags, sizeof flags);
    return k;
  }

  // Textures are released first, as the list holds the only record of their ids.
  void Clear(Renderer& r) {
    for (auto& e : lru) r.DestroyTexture(e.sprite.texture);
    lru.clear();
    index.clear();
  }
};

TextRenderer::TextRenderer(Renderer& renderer, std::string fontDir, float pixelsPerUnit, size_t capacity)
    : renderer_(renderer), scale_(pixelsPerUnit), impl_(std::make_unique<Impl>()) {
  assert(pixelsPerUnit > 0 && capacity > 0);
  impl_->fontDir = std::move(fontDir);
  impl_->capacity = capacity;
  impl_->ttfReady = TTF_Init() == 0;
  if (!impl_->ttfReady) Log::Error(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
}

// Fonts must be closed before TTF_Quit, and the cached textures need the renderer still alive.
TextRenderer::~TextRenderer() {
  impl_->Clear(renderer_);
  impl_->CloseFonts();
  if (impl_->ttfReady) TTF_Quit();
}

const Sprite* TextRenderer::Render(const std::string& utf8, const TextStyle& style) {
  std::string key = Impl::Key(utf8, style);
  auto it = impl_->index.find(key);
  if (it != impl_->index.end()) {
    // Splicing moves the node without copying it, so the iterator in `index` and sprite pointers
    // already handed out stay valid.
    impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
    return &it->second->sprite;
  }
  Layout lay;
  if (!impl_->Arrange(utf8, style, scale_, lay)) return nullptr;
  Image img;
  bool draw = !renderer_.IsNull();
  if (draw) Impl::Draw(lay, style, img);
  // The null renderer gets the size but no pixels, so sprites still measure correctly.
  TextureId tex = renderer_.CreateTexture(lay.width, lay.height, draw ? img.rgba.data() : nullptr,
                                          lay.width * 4);
  // Nothing is cached on failure, so the next call tries again.
  if (tex == 0) return nullptr;  // the renderer logged why
  Sprite s;
  s.texture = tex;
  s.source = {0, 0, static_cast<float>(lay.width), static_cast<float>(lay.height)};
  // Back from pixels to reference units: 200 px at scale 2 is a size of 100.
  s.size = {lay.width / scale_, lay.height / scale_};
  s.pivot = {style.align == TextStyle::Left ? 0.0f : style.align == TextStyle::Right ? 1.0f : 0.5f, 0.5f};
  impl_->lru.push_front({std::move(key), s});
  // `key` was moved into the node above, so it has to be read from there.
  impl_->index[impl_->lru.front().key] = impl_->lru.begin();
  // The new entry is at the front and capacity is at least 1, so the sprite returned below is not
  // the one dropped. The index entry goes before the node, whose key is needed to find it.
  while (impl_->lru.size() > impl_->capacity) {
    renderer_.DestroyTexture(impl_->lru.back().sprite.texture);
    impl_->index.erase(impl_->lru.back().key);
    impl_->lru.pop_back();
  }
  return &impl_->lru.front().sprite;
}

Vec2 TextRenderer::Measure(const std::string& utf8, const TextStyle& style) {
  Layout lay;
  // Text of spaces or line breaks alone fails Arrange but has lines, so it still reports a height;
  // empty text or a missing font gives {0, 0}.
  if (!impl_->Arrange(utf8, style, scale_, lay) && lay.lines.empty()) return {0, 0};
  return {lay.width / scale_, lay.height / scale_};
}

bool TextRenderer::RenderImage(const std::string& utf8, const TextStyle& style, Image& out) {
  Layout lay;
  if (!impl_->Arrange(utf8, style, scale_, lay)) return false;
  Impl::Draw(lay, style, out);
  return true;
}

void TextRenderer::SetScale(float pixelsPerUnit) {
  assert(pixelsPerUnit > 0);
  // Setting the same scale again keeps the cache and the sprite pointers; a real change
  // invalidates them all.
  if (pixelsPerUnit == scale_) return;
  scale_ = pixelsPerUnit;
  impl_->Clear(renderer_);
  impl_->CloseFonts();
}

size_t TextRenderer::CachedCount() const { return impl_->lru.size(); }

}  // namespace engine

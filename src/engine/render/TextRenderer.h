// TextRenderer: labels drawn with SDL_ttf into cached sprites.
//
// Text is laid out at the display scale (style.size * pixelsPerUnit pixels per em) with DejaVu Sans or
// Sans Bold from the font dir: "\n" breaks lines, maxWidth wraps at spaces (a word longer than the line
// is broken between characters), and <color=#RRGGBB>...</color> colours runs (see TextMarkup.h). Each
// run is drawn with TTF_RenderUTF8_Blended and composited into one RGBA image, outline first when the
// style has one. The result is a sprite whose size is in reference units and whose pivot sits on the
// alignment edge (left/centre/right, vertically centred), so placing the pivot at a label's anchor
// aligns the text.
// Sprites are cached by text + style (least recently used dropped beyond `capacity`, their textures
// destroyed): a returned pointer stays good until that many other texts have been rendered or the scale
// changes, so call Render each frame you draw rather than keeping the pointer.
// A missing font file logs one line naming it; Render then returns nullptr. With the null renderer only
// the layout is done (sizes stay right). Owned next to the renderer, which must outlive it; main thread.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

struct TextStyle {
  enum Align { Left, Center, Right };
  float size = 32;                     // em size in reference units
  Color color = Color::White();        // colour outside <color> tags
  bool bold = false;
  Align align = Center;                // of the lines against each other, and of the pivot
  float maxWidth = 0;                  // reference units; 0: no wrapping
  float lineSpacing = 1.0f;            // multiple of the font's line height
  Color outline = Color::Clear();
  float outlineWidth = 0;              // reference units; 0: no outline
};

class TextRenderer {
 public:
  // Where Debian's fonts-dejavu-core installs the fonts.
  static constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

  TextRenderer(Renderer& renderer, std::string fontDir, float pixelsPerUnit, size_t capacity = 256);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The cached sprite for `utf8` in `style`; nullptr for text with no width or when the font is missing.
  const Sprite* Render(const std::string& utf8, const TextStyle& style);
  // Size in reference units that Render's sprite has (outline included); {0, 0} for empty text.
  Vec2 Measure(const std::string& utf8, const TextStyle& style);
  // Draws `utf8` into `out` without caching (tests, golden images). False when there is nothing to draw.
  bool RenderImage(const std::string& utf8, const TextStyle& style, Image& out);
  // Changes the display scale; drops every cached sprite and font.
  void SetScale(float pixelsPerUnit);
  float Scale() const { return scale_; }
  // Number of sprites in the cache.
  size_t CachedCount() const;

 private:
  struct Impl;
  Renderer& renderer_;
  float scale_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

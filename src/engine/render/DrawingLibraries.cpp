#include "engine/render/DrawingLibraries.h"

#include "engine/core/SharedLibrary.h"

namespace engine {

static_assert(CAIRO_VERSION_MAJOR == 1, "the cairo opened is libcairo.so.2, cairo 1's");
static_assert(LIBRSVG_MAJOR_VERSION == 2, "the librsvg opened is librsvg-2.so.2");

const CairoFunctions& Cairo() {
  static const CairoFunctions f = [] {
    static SharedLibrary lib("libcairo.so.2", "the game's art and pictures are drawn with it");
    CairoFunctions t;
#define VOSTREL_RESOLVE(fn) t.fn = lib.Function<decltype(&::fn)>(#fn);
    VOSTREL_CAIRO_FUNCTIONS(VOSTREL_RESOLVE)
#undef VOSTREL_RESOLVE
    return t;
  }();
  return f;
}

const RsvgFunctions& Rsvg() {
  static const RsvgFunctions f = [] {
    static SharedLibrary lib("librsvg-2.so.2", "the game's art is drawn from SVG files with it");
    RsvgFunctions t;
#define VOSTREL_RESOLVE(fn) t.fn = lib.Function<decltype(&::fn)>(#fn);
    VOSTREL_RSVG_FUNCTIONS(VOSTREL_RESOLVE)
#undef VOSTREL_RESOLVE
    return t;
  }();
  return f;
}

}  // namespace engine

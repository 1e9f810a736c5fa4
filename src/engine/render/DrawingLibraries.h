// DrawingLibraries: librsvg (the SVG art) and cairo (its canvas, and PNG files), opened on first use.
//
// A start whose art is all kept in the cache folder and that writes no PNG never loads either, nor
// glib, gio, pango, harfbuzz's cairo side, gdk-pixbuf and the rest librsvg pulls in. The functions keep
// the types of the libraries' own headers; a library that cannot be opened ends the program with one
// line and exit code 2 (engine/core/SharedLibrary.h). Safe from any thread.
#pragma once
#include <cairo.h>
#include <librsvg/rsvg.h>

namespace engine {

#define VOSTREL_CAIRO_FUNCTIONS(X)                                                                         \
  X(cairo_image_surface_create) X(cairo_image_surface_create_from_png) X(cairo_image_surface_get_data)     \
  X(cairo_image_surface_get_stride) X(cairo_image_surface_get_width) X(cairo_image_surface_get_height)     \
  X(cairo_image_surface_get_format) X(cairo_surface_status) X(cairo_surface_flush)                          \
  X(cairo_surface_mark_dirty) X(cairo_surface_write_to_png) X(cairo_surface_destroy) X(cairo_status_to_string) \
  X(cairo_create) X(cairo_set_source_surface) X(cairo_paint) X(cairo_destroy)

#define VOSTREL_RSVG_FUNCTIONS(X)                                                                      \
  X(rsvg_handle_new_from_file) X(rsvg_handle_set_dpi) X(rsvg_handle_get_intrinsic_size_in_pixels)     \
  X(rsvg_handle_get_intrinsic_dimensions) X(rsvg_handle_render_document) X(g_object_unref) X(g_error_free)

#define VOSTREL_DECLARE_FUNCTION(f) decltype(&::f) f;
struct CairoFunctions {
  VOSTREL_CAIRO_FUNCTIONS(VOSTREL_DECLARE_FUNCTION)
};
struct RsvgFunctions {
  VOSTREL_RSVG_FUNCTIONS(VOSTREL_DECLARE_FUNCTION)
};
#undef VOSTREL_DECLARE_FUNCTION

// cairo's functions (libcairo.so.2 opened on the first call).
const CairoFunctions& Cairo();
// librsvg's functions, and the two of glib's it hands back objects for (librsvg opened on the first call).
const RsvgFunctions& Rsvg();

}  // namespace engine

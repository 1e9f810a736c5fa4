#include "engine/render/Image.h"

#include <cassert>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/DrawingLibraries.h"

namespace engine {

void Image::Resize(int w, int h) {
  assert(w >= 0 && h >= 0);
  width = w;
  height = h;
  // The old pixels are dropped even when the size is unchanged. Widening before the multiplication
  // keeps the byte count out of int arithmetic.
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
}

uint8_t* Image::At(int x, int y) {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
}

const uint8_t* Image::At(int x, int y) const {
  assert(x >= 0 && y >= 0 && x < width && y < height);
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
}

void CairoArgbToRgba(const uint8_t* src, int stride, int w, int h, uint8_t* dst) {
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
    uint8_t* out = dst + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, out += 4) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      // Alpha 255 needs no change and alpha 0 would divide by zero, so both skip this. With a =
      // 128, a stored 64 becomes (64 * 255 + 64) / 128 = 128.
      if (a != 0 && a != 255) {  // undo the premultiplication, rounding to nearest
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      // A channel larger than its alpha would exceed a byte: 200 at alpha 100 gives 510, held to
      // 255.
      out[0] = static_cast<uint8_t>(r > 255 ? 255 : r);
      out[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
      out[2] = static_cast<uint8_t>(b > 255 ? 255 : b);
      out[3] = static_cast<uint8_t>(a);
    }
  }
}

void RgbaToCairoArgb(const uint8_t* src, int w, int h, uint8_t* dst, int stride) {
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = src + static_cast<size_t>(y) * w * 4;
    auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x, in += 4) {
      uint32_t a = in[3];
      // Adding 127 rounds to nearest: 128 at alpha 128 gives 16511 / 255 = 64.
      uint32_t r = (in[0] * a + 127) / 255, g = (in[1] * a + 127) / 255, b = (in[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

bool WritePng(const std::string& path, const Image& image) {
  assert(image.width > 0 && image.height > 0);
  cairo_surface_t* s = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  if (Cairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    Log::Error("png: " + path + ": " + Cairo().cairo_status_to_string(Cairo().cairo_surface_status(s)));
    Cairo().cairo_surface_destroy(s);
    return false;
  }
  Cairo().cairo_surface_flush(s);
  RgbaToCairoArgb(image.rgba.data(), image.width, image.height, Cairo().cairo_image_surface_get_data(s),
                  Cairo().cairo_image_surface_get_stride(s));
  Cairo().cairo_surface_mark_dirty(s);
  cairo_status_t st = Cairo().cairo_surface_write_to_png(s, path.c_str());
  Cairo().cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    Log::Error("png: " + path + ": " + Cairo().cairo_status_to_string(st));
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image& out) {
  cairo_surface_t* s = Cairo().cairo_image_surface_create_from_png(path.c_str());
  cairo_status_t st = Cairo().cairo_surface_status(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    Log::Error("png: " + path + ": " + Cairo().cairo_status_to_string(st));
    Cairo().cairo_surface_destroy(s);
    return false;
  }
  int w = Cairo().cairo_image_surface_get_width(s), h = Cairo().cairo_image_surface_get_height(s);
  out.Resize(w, h);
  cairo_format_t f = Cairo().cairo_image_surface_get_format(s);
  if (f == CAIRO_FORMAT_ARGB32) {
    CairoArgbToRgba(Cairo().cairo_image_surface_get_data(s), Cairo().cairo_image_surface_get_stride(s), w, h,
                    out.rgba.data());
  } else {
    // Opaque, grey or 1-bit PNGs: redraw into ARGB32 so one conversion serves all.
    cairo_surface_t* c = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = Cairo().cairo_create(c);
    Cairo().cairo_set_source_surface(cr, s, 0, 0);
    Cairo().cairo_paint(cr);
    Cairo().cairo_destroy(cr);
    Cairo().cairo_surface_flush(c);
    CairoArgbToRgba(Cairo().cairo_image_surface_get_data(c), Cairo().cairo_image_surface_get_stride(c), w, h,
                    out.rgba.data());
    Cairo().cairo_surface_destroy(c);
  }
  Cairo().cairo_surface_destroy(s);
  return true;
}

}  // namespace engine

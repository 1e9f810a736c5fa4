// Image: an RGBA8 picture in memory, and its PNG file.
//
// Screenshots, golden-image tests and the art and text rasterisers share this one pixel layout:
// straight (not premultiplied) alpha, rows top-down, 4 bytes per pixel in R,G,B,A order, no row padding.
// PNG goes through cairo (opened on first use, as for the art: DrawingLibraries.h), so no image library
// is needed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width*height*4 bytes

  // Allocates a transparent image.
  void Resize(int w, int h);
  // Address of pixel (x, y); asserts it is inside.
  uint8_t* At(int x, int y);
  const uint8_t* At(int x, int y) const;
};

// Writes `image` as a PNG. Returns false (logged, naming the file) on failure.
bool WritePng(const std::string& path, const Image& image);
// Reads a PNG into `out`. Returns false (logged, naming the file) when it is missing or not a PNG.
bool ReadPng(const std::string& path, Image& out);

// cairo's ARGB32 (premultiplied, native-endian 32-bit words; `stride` bytes per row) -> straight RGBA.
void CairoArgbToRgba(const uint8_t* src, int stride, int w, int h, uint8_t* dst);
// Straight RGBA -> cairo's ARGB32 (premultiplied).
void RgbaToCairoArgb(const uint8_t* src, int w, int h, uint8_t* dst, int stride);

}  // namespace engine

#include "engine/render/ArtCache.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cassert>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Reads data-pivot="x y" from the root <svg> element's attributes. Returns false when it is absent;
// sets `bad` when it is present but not two numbers in [0,1].
bool ParsePivot(const std::string& text, Vec2& pivot, bool& bad) {
  bad = false;
  auto fail = [&] {
    bad = true;
    return false;
  };
  size_t at = 0;
  for (;;) {  // the first "<svg" followed by a separator (skips "<svgfoo" and the XML prologue)
    at = text.find("<svg", at);
    if (at == std::string::npos) return false;
    char next = at + 4 < text.size() ? text[at + 4] : '\0';
    if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') break;
    at += 4;
  }
  size_t end = text.find('>', at);
  if (end == std::string::npos) return false;
  std::string_view tag(text.data() + at, end - at);
  size_t key = tag.find("data-pivot");
  if (key == std::string::npos) return false;
  size_t q = tag.find_first_of("\"'", key);
  if (q == std::string::npos) return fail();
  size_t q2 = tag.find(tag[q], q + 1);
  if (q2 == std::string::npos) return fail();
  std::string value(tag.substr(q + 1, q2 - q - 1));
  for (char& c : value)
    if (c == ',') c = ' ';
  float v[2];
  const char* p = value.data();
  const char* e = value.data() + value.size();
  for (float& f : v) {
    while (p < e && *p == ' ') ++p;
    auto r = std::from_chars(p, e, f);
    if (r.ec != std::errc() || !(f >= 0 && f <= 1)) return fail();
    p = r.ptr;
  }
  while (p < e && *p == ' ') ++p;
  if (p != e) return fail();
  pivot = {v[0], v[1]};
  return true;
}

// librsvg's messages may span lines; the log gets one.
std::string OneLine(const char* msg) {
  std::string s = msg ? msg : "unknown error";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

bool ArtCache::Rasterise(const std::string& path, float pixelsPerUnit, Vec2& size, Vec2& pivot, Image* out,
                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "file not found";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();

  GError* gerr = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &gerr);
  if (!h) {
    error = gerr ? OneLine(gerr->message) : "unreadable SVG";
    if (gerr) g_error_free(gerr);
    return false;
  }
  rsvg_handle_set_dpi(h, 96);  // 1 CSS px = 1 reference unit
  double w = 0, hgt = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox) w = box.width, hgt = box.height;
  }
  if (!(w > 0 && hgt > 0)) {
    g_object_unref(h);
    error = "no size (give the <svg> a width and height or a viewBox)";
    return false;
  }
  size = {static_cast<float>(w), static_cast<float>(hgt)};
  bool badPivot = false;
  Vec2 pv{0.5f, 0.5f};
  ParsePivot(text.str(), pv, badPivot);
  if (badPivot) Log::Warn("art: " + path + ": data-pivot is not two numbers in [0,1]; using the centre");
  pivot = pv;

  if (out) {
    int tw = std::max(1, static_cast<int>(std::ceil(w * pixelsPerUnit - 1e-4)));
    int th = std::max(1, static_cast<int>(std::ceil(hgt * pixelsPerUnit - 1e-4)));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle viewport{0, 0, w * pixelsPerUnit, hgt * pixelsPerUnit};
    bool drawn = rsvg_handle_render_document(h, cr, &viewport, &gerr);
    cairo_destroy(cr);
    if (!drawn) {
      error = gerr ? OneLine(gerr->message) : "cannot draw";
      if (gerr) g_error_free(gerr);
      cairo_surface_destroy(surf);
      g_object_unref(h);
      return false;
    }
    cairo_surface_flush(surf);
    out->Resize(tw, th);
    CairoArgbToRgba(cairo_image_surface_get_data(surf), cairo_image_surface_get_stride(surf), tw, th,
                    out->rgba.data());
    cairo_surface_destroy(surf);
  }
  g_object_unref(h);
  return true;
}

ArtCache::ArtCache(Renderer& renderer, std::string artDir, float pixelsPerUnit)
    : renderer_(renderer), dir_(std::move(artDir)), scale_(pixelsPerUnit) {
  assert(pixelsPerUnit > 0);
}

ArtCache::~ArtCache() {
  for (auto& [name, e] : entries_) renderer_.DestroyTexture(e->sprite.texture);
}

bool ArtCache::Load(const std::string& name, Entry& e) {
  std::string path = dir_ + (dir_.empty() || dir_.back() == '/' ? "" : "/") + name + ".svg";
  Image img;
  bool draw = !renderer_.IsNull();
  Vec2 size, pivot;
  std::string error;
  if (!Rasterise(path, scale_, size, pivot, draw ? &img : nullptr, error)) {
    Log::Error("art: " + path + ": " + error);
    return false;
  }
  int tw = draw ? img.width : std::max(1, static_cast<int>(std::ceil(size.x * scale_ - 1e-4f)));
  int th = draw ? img.height : std::max(1, static_cast<int>(std::ceil(size.y * scale_ - 1e-4f)));
  TextureId tex = renderer_.CreateTexture(tw, th, draw ? img.rgba.data() : nullptr, tw * 4);
  if (tex == 0) return false;  // the renderer logged why
  e.sprite.texture = tex;
  e.sprite.source = {0, 0, static_cast<float>(tw), static_cast<float>(th)};
  e.sprite.size = size;
  e.sprite.pivot = pivot;
  return true;
}

const Sprite* ArtCache::Get(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    auto e = std::make_unique<Entry>();
    e->ok = Load(name, *e);
    it = entries_.emplace(name, std::move(e)).first;
  }
  return it->second->ok ? &it->second->sprite : nullptr;
}

bool ArtCache::Preload(const std::vector<std::string>& names) {
  bool all = true;
  for (const auto& n : names) all = Get(n) != nullptr && all;
  return all;
}

void ArtCache::SetScale(float pixelsPerUnit) {
  assert(pixelsPerUnit > 0);
  if (pixelsPerUnit == scale_) return;
  scale_ = pixelsPerUnit;
  for (auto& [name, e] : entries_) {
    if (!e->ok) continue;  // already reported; stays missing
    renderer_.DestroyTexture(e->sprite.texture);
    e->sprite.texture = 0;  // a sprite that fails to redraw stays put but draws nothing
    e->ok = Load(name, *e);
  }
}

}  // namespace engine

#include "engine/render/ArtCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/PrivateFiles.h"
#include "engine/render/DrawingLibraries.h"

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
    // A "<svg" at the very end of the text gives '\0', which is no separator, so the next search
    // ends the loop.
    char next = at + 4 < text.size() ? text[at + 4] : '\0';
    if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') break;
    at += 4;
  }
  size_t end = text.find('>', at);
  if (end == std::string::npos) return false;
  // The view stops at the tag's end, so a data-pivot on a child element is not picked up.
  std::string_view tag(text.data() + at, end - at);
  size_t key = tag.find("data-pivot");
  if (key == std::string::npos) return false;
  size_t q = tag.find_first_of("\"'", key);
  if (q == std::string::npos) return fail();
  // The closing quote must be the same character as the opening one.
  size_t q2 = tag.find(tag[q], q + 1);
  if (q2 == std::string::npos) return fail();
  std::string value(tag.substr(q + 1, q2 - q - 1));
  // Lets "0.5,1" and "0.5 1" both parse as {0.5, 1}.
  for (char& c : value)
    if (c == ',') c = ' ';
  float v[2];
  const char* p = value.data();
  const char* e = value.data() + value.size();
  for (float& f : v) {
    while (p < e && *p == ' ') ++p;
    auto r = std::from_chars(p, e, f);
    // std::from_chars accepts "nan"; the negated range test turns it down together with values
    // outside [0,1].
    if (r.ec != std::errc() || !(f >= 0 && f <= 1)) return fail();
    p = r.ptr;
  }
  while (p < e && *p == ' ') ++p;
  // Anything left after the second number is an error, as in "0.5 1 2".
  if (p != e) return fail();
  // Assigned only once the whole value has passed, so the caller's default survives both an absent
  // and a bad attribute.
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

// One directory for the whole process, shared by every ArtCache; an empty string turns the disk
// cache off.
std::string& DiskDir() {
  static std::string dir;
  return dir;
}

// The kept raster of one SVG at one scale: a fixed header, then width x height RGBA pixels.
constexpr char kMagic[8] = {'V', 'A', 'R', 'T', 'R', 'A', 'W', '2'};
struct RasterHeader {
  char magic[8];
  uint32_t width, height;
  float sizeX, sizeY, pivotX, pivotY;
  uint64_t svgBytes;  // length of the SVG it was drawn from (a second check next to the key)
  uint64_t pixelSum;  // PixelSum of the pixels: a damaged or rewritten file is drawn again
};
constexpr float kMaxUnits = 4096;  // no sprite is larger (the canvas is 720 x 1280)

// A checksum over the pixels, eight bytes at a time (catches damage and rewriting; not a key).
uint64_t PixelSum(const uint8_t* p, size_t n) {
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  return h;
}

// FNV-1a over everything the pixels depend on: the SVG's bytes, the scale, the drawing libraries.
std::string RasterKey(const std::string& svg, float pixelsPerUnit) {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  };
  const std::string versions = "raster-2 rsvg " LIBRSVG_VERSION " cairo " CAIRO_VERSION_STRING;
  mix(versions.data(), versions.size());
  uint32_t bits;
  std::memcpy(&bits, &pixelsPerUnit, sizeof bits);
  mix(&bits, sizeof bits);
  mix(svg.data(), svg.size());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

void WriteRaster(const std::string& file, size_t svgBytes, const Vec2& size, const Vec2& pivot, const Image& img) {
  namespace fs = std::filesystem;
  static std::mutex mu;  // prefetch workers write too
  std::lock_guard<std::mutex> lock(mu);
  static std::string madeDir;  // checked once per folder and process
  const std::string dir = fs::path(file).parent_path().string();
  if (dir != madeDir) {
    if (!PrivateFiles::MakeFolder(dir).empty()) return;
    madeDir = dir;
  }
  RasterHeader hd{};
  std::memcpy(hd.magic, kMagic, sizeof kMagic);
  hd.width = static_cast<uint32_t>(img.width);
  hd.height = static_cast<uint32_t>(img.height);
  hd.sizeX = size.x, hd.sizeY = size.y, hd.pivotX = pivot.x, hd.pivotY = pivot.y;
  hd.svgBytes = svgBytes;
  hd.pixelSum = PixelSum(img.rgba.data(), img.rgba.size());
  std::string bytes(reinterpret_cast<const char*>(&hd), sizeof hd);
  bytes.append(reinterpret_cast<const char*>(img.rgba.data()), img.rgba.size());
  std::string why;
  if (!PrivateFiles::WriteWhole(file, bytes, false, &why)) {
    static bool told = false;
    if (!told) Log::Debug("art: rasters cannot be kept in " + dir + " (" + why + ")");
    told = true;
  }
}

}  // namespace

// A kept raster is untrusted: every header field is checked against what was asked for (the scale, the
// SVG's length) and against the file's own length before anything is allocated from it.
bool ArtCache::ReadKept(const std::string& file, float pixelsPerUnit, size_t svgBytes, Vec2& size, Vec2& pivot,
                        Image& out) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  RasterHeader hd{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < sizeof hd ||
      ::pread(fd, &hd, sizeof hd, 0) != static_cast<ssize_t>(sizeof hd))
    return false;
  if (std::memcmp(hd.magic, kMagic, sizeof kMagic) != 0 || hd.svgBytes != svgBytes) return false;
  if (!(hd.sizeX > 0 && hd.sizeX <= kMaxUnits && hd.sizeY > 0 && hd.sizeY <= kMaxUnits) ||
      !(hd.pivotX >= 0 && hd.pivotX <= 1 && hd.pivotY >= 0 && hd.pivotY <= 1))
    return false;
  // The size asked for: the sprite's size at this scale, as Rasterise makes it.
  const auto px = [&](float units) {
    return static_cast<uint32_t>(std::max(1, static_cast<int>(std::ceil(units * pixelsPerUnit - 1e-4))));
  };
  if (hd.width != px(hd.sizeX) || hd.height != px(hd.sizeY)) return false;
  const uint64_t pixels = uint64_t{hd.width} * hd.height * 4;
  if (static_cast<uint64_t>(st.st_size) != sizeof hd + pixels) return false;  // short or overlong
  Image img;
  img.Resize(static_cast<int>(hd.width), static_cast<int>(hd.height));
  size_t got = 0;
  while (got < img.rgba.size()) {
    const ssize_t n = ::pread(fd, img.rgba.data() + got, img.rgba.size() - got, static_cast<off_t>(sizeof hd + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  if (PixelSum(img.rgba.data(), img.rgba.size()) != hd.pixelSum) return false;
  out = std::move(img);
  size = {hd.sizeX, hd.sizeY};
  pivot = {hd.pivotX, hd.pivotY};
  return true;
}


void ArtCache::SetDiskCache(const std::string& dir) { DiskDir() = dir; }

bool ArtCache::RasteriseCached(const std::string& path, float pixelsPerUnit, bool keep, Vec2& size, Vec2& pivot,
                               Image& out, std::string& error) {
  const std::string& dir = DiskDir();
  if (dir.empty()) return Rasterise(path, pixelsPerUnit, size, pivot, &out, error);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  if (!in) return Rasterise(path, pixelsPerUnit, size, pivot, &out, error);  // it names the fault
  const std::string svg = bytes.str();
  const std::string file = dir + "/art-" + RasterKey(svg, pixelsPerUnit) + ".raw";
  if (ReadKept(file, pixelsPerUnit, svg.size(), size, pivot, out)) return true;
  if (!Rasterise(path, pixelsPerUnit, size, pivot, &out, error)) return false;
  if (keep) WriteRaster(file, svg.size(), size, pivot, out);
  return true;
}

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
  RsvgHandle* h = Rsvg().rsvg_handle_new_from_file(path.c_str(), &gerr);
  if (!h) {
    error = gerr ? OneLine(gerr->message) : "unreadable SVG";
    if (gerr) Rsvg().g_error_free(gerr);
    return false;
  }
  Rsvg().rsvg_handle_set_dpi(h, 96);  // 1 CSS px = 1 reference unit
  double w = 0, hgt = 0;
  if (!Rsvg().rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
    gboolean hasW, hasH, hasBox;
    RsvgLength lw, lh;
    RsvgRectangle box;
    Rsvg().rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox) w = box.width, hgt = box.height;
  }
  if (!(w > 0 && hgt > 0)) {
    Rsvg().g_object_unref(h);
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
    cairo_surface_t* surf = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    cairo_t* cr = Cairo().cairo_create(surf);
    RsvgRectangle viewport{0, 0, w * pixelsPerUnit, hgt * pixelsPerUnit};
    bool drawn = Rsvg().rsvg_handle_render_document(h, cr, &viewport, &gerr);
    Cairo().cairo_destroy(cr);
    if (!drawn) {
      error = gerr ? OneLine(gerr->message) : "cannot draw";
      if (gerr) Rsvg().g_error_free(gerr);
      Cairo().cairo_surface_destroy(surf);
      Rsvg().g_object_unref(h);
      return false;
    }
    Cairo().cairo_surface_flush(surf);
    out->Resize(tw, th);
    CairoArgbToRgba(Cairo().cairo_image_surface_get_data(surf), Cairo().cairo_image_surface_get_stride(surf), tw, th,
                    out->rgba.data());
    Cairo().cairo_surface_destroy(surf);
  }
  Rsvg().g_object_unref(h);
  return true;
}

// A sprite asked of Prefetch: whoever takes it first (a worker, or Get on the main thread) draws it.
struct ArtCache::Job {
  std::string name, path;
  float scale = 0;
  std::atomic<bool> taken{false};
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;  // under mu
  Drawn drawn;

  bool Claim() { return !taken.exchange(true); }
  void Finish() {
    std::lock_guard<std::mutex> lock(mu);
    done = true;
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return done; });
  }
};

// The threads of one Prefetch call, taking its jobs in order.
struct ArtCache::Batch {
  std::vector<std::shared_ptr<Job>> jobs;
  std::atomic<size_t> next{0};
  std::atomic<int> running{0};
  std::vector<std::thread> threads;
};

ArtCache::ArtCache(Renderer& renderer, std::string artDir, float pixelsPerUnit)
    : renderer_(renderer), dir_(std::move(artDir)), scale_(pixelsPerUnit), firstScale_(pixelsPerUnit) {
  assert(pixelsPerUnit > 0);
}

ArtCache::~ArtCache() {
  // Workers still drawing finish their picture; none is begun after this.
  for (auto& b : batches_) b->next = b->jobs.size();
  JoinFinishedBatches(true);
  for (auto& [name, e] : entries_) renderer_.DestroyTexture(e->sprite.texture);
}

std::string ArtCache::PathOf(const std::string& name) const {
  return dir_ + (dir_.empty() || dir_.back() == '/' ? "" : "/") + name + ".svg";
}

void ArtCache::Draw(const std::string& path, float scale, Drawn& d) const {
  if (renderer_.IsNull())
    d.ok = Rasterise(path, scale, d.size, d.pivot, nullptr, d.error);
  else
    d.ok = RasteriseCached(path, scale, scale == firstScale_, d.size, d.pivot, d.img, d.error);
}

bool ArtCache::Take(const std::string& path, Drawn& d, Entry& e) {
  if (!d.ok) {
    Log::Error("art: " + path + ": " + d.error);
    return false;
  }
  const bool draw = !renderer_.IsNull();
  int tw = draw ? d.img.width : std::max(1, static_cast<int>(std::ceil(d.size.x * scale_ - 1e-4f)));
  int th = draw ? d.img.height : std::max(1, static_cast<int>(std::ceil(d.size.y * scale_ - 1e-4f)));
  TextureId tex = renderer_.CreateTexture(tw, th, draw ? d.img.rgba.data() : nullptr, tw * 4);
  if (tex == 0) return false;  // the renderer logged why
  e.sprite.texture = tex;
  e.sprite.source = {0, 0, static_cast<float>(tw), static_cast<float>(th)};
  e.sprite.size = d.size;
  e.sprite.pivot = d.pivot;
  return true;
}

bool ArtCache::Load(const std::string& name, Entry& e) {
  auto it = pending_.find(name);
  if (it != pending_.end()) {
    std::shared_ptr<Job> job = std::move(it->second);
    pending_.erase(it);
    if (job->scale == scale_) {
      if (job->Claim()) {  // no worker has begun it: drawn here, as without a prefetch
        Draw(job->path, job->scale, job->drawn);
        job->Finish();
      } else {
        job->Wait();
      }
      return Take(job->path, job->drawn, e);
    }
    job->Claim();  // drawn at another scale (the window was resized): drawn again below
  }
  const std::string path = PathOf(name);
  Drawn d;
  Draw(path, scale_, d);
  return Take(path, d, e);
}

void ArtCache::Prefetch(const std::vector<std::string>& names) {
  if (renderer_.IsNull()) return;
  JoinFinishedBatches(false);
  auto b = std::make_unique<Batch>();
  for (const auto& n : names) {
    if (n.empty() || entries_.count(n) || pending_.count(n)) continue;
    auto job = std::make_shared<Job>();
    job->name = n;
    job->path = PathOf(n);
    job->scale = scale_;
    pending_.emplace(n, job);
    b->jobs.push_back(std::move(job));
  }
  if (b->jobs.empty()) return;
  // A few threads: the main thread keeps building the frame and draws any sprite no worker has begun.
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min<size_t>({b->jobs.size(), std::max(1u, std::min(hw - 1, 4u))});
  Batch* batch = b.get();
  batch->running = static_cast<int>(threads);
  for (size_t i = 0; i < threads; ++i)
    batch->threads.emplace_back([this, batch] {
      for (size_t k; (k = batch->next.fetch_add(1)) < batch->jobs.size();) {
        Job& job = *batch->jobs[k];
        if (!job.Claim()) continue;
        Draw(job.path, job.scale, job.drawn);
        job.Finish();
      }
      batch->running.fetch_sub(1);
    });
  batches_.push_back(std::move(b));
}

void ArtCache::DropPrefetched() {
  for (auto& [name, job] : pending_) job->Claim();  // a worker that has not begun it skips it
  pending_.clear();
  JoinFinishedBatches(false);  // their pictures go with them
}

void ArtCache::JoinFinishedBatches(bool all) {
  for (auto it = batches_.begin(); it != batches_.end();) {
    if (!all && (*it)->running.load() != 0) {
      ++it;
      continue;
    }
    for (auto& t : (*it)->threads) t.join();
    it = batches_.erase(it);
  }
}

// Each Entry is held by its own pointer, so the returned sprite does not move when other names are
// added.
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
  // Get stands before the && so that the remaining names are still loaded after one has failed.
  for (const auto& n : names) all = Get(n) != nullptr && all;
  return all;
}

void ArtCache::SetScale(float pixelsPerUnit) {
  assert(pixelsPerUnit > 0);
  if (pixelsPerUnit == scale_) return;
  scale_ = pixelsPerUnit;
  for (auto& [name, e] : entries_) {
    if (!e->ok) continue;  // already reported; stays missing
    // The old texture goes before the redraw, so a texture id copied out of a sprite earlier is no
    // longer valid after a scale change.
    renderer_.DestroyTexture(e->sprite.texture);
    e->sprite.texture = 0;  // a sprite that fails to redraw stays put but draws nothing
    e->ok = Load(name, *e);
  }
}

}  // namespace engine

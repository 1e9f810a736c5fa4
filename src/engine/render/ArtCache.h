// ArtCache: the game's vector art (artDir/NAME.svg), rasterised with librsvg at the display's scale.
//
// A sprite's size is the SVG's own size in reference units (its width/height, else its viewBox), so art
// is authored at 720x1280-canvas scale; its texture is ceil(size * pixelsPerUnit) pixels. The root <svg>
// element may declare the pivot, normalised with y up: data-pivot="0.5 0.1" (knives hold near the tip).
// Sprites live as long as the cache and keep their addresses: SetScale redraws them in place, so objects
// may hold the pointers. A missing or broken file logs one line and yields nullptr, once per name.
// With the null renderer no pixels are drawn (sizes and pivots still come from the files).
// With a disk cache set (SetDiskCache), a sprite rasterised at the scale its cache was made with is kept
// there as raw pixels, keyed by the SVG's bytes and the scale, and read back at the next start instead of
// being drawn again (the same pixels; librsvg costs tens of milliseconds per screen). Other scales (a
// window being resized) are drawn and not kept, so the folder holds one picture per file and version.
// Prefetch starts drawing named sprites on worker threads (a scene's sprites, before its first frame);
// Get still makes every texture itself, on the main thread and in the order asked, from the picture a
// worker drew, or draws one no worker has begun. So the pixels, the textures and the log lines are those
// of drawing on the main thread, only sooner.
// Owned by the engine next to the renderer, which must outlive it; main thread only (its workers touch
// only the files and their own pictures).
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

namespace engine {

class ArtCache {
 public:
  // pixelsPerUnit: output pixels per reference unit (0.5625 for a 405x720 window showing the canvas).
  ArtCache(Renderer& renderer, std::string artDir, float pixelsPerUnit);
  ~ArtCache();
  ArtCache(const ArtCache&) = delete;
  ArtCache& operator=(const ArtCache&) = delete;

  // The sprite for artDir/name.svg, rasterised on first use; nullptr (logged once) when it cannot load.
  const Sprite* Get(const std::string& name);
  // Loads all `names` now (start-up, scene loads). True when every one loaded.
  bool Preload(const std::vector<std::string>& names);
  // Starts drawing those of `names` not loaded or asked for yet on a few worker threads, first to last;
  // Get takes their pictures. Does nothing with the null renderer.
  void Prefetch(const std::vector<std::string>& names);
  // Forgets what Prefetch was asked and Get has not taken: not begun is not drawn, drawn is freed. Such
  // a sprite is drawn when it is asked for, as one never prefetched.
  void DropPrefetched();
  // Changes the display scale; every loaded sprite is redrawn at once, in place (window resize).
  void SetScale(float pixelsPerUnit);
  float Scale() const { return scale_; }
  const std::string& Dir() const { return dir_; }

  // Process-wide: the folder for kept rasters ("" turns the disk cache off, the default). Not created
  // until something is written.
  static void SetDiskCache(const std::string& dir);

  // Reads a raster kept in the disk cache for an SVG of `svgBytes` bytes drawn at `pixelsPerUnit`. The
  // file is untrusted: false (nothing allocated from it) unless every header field holds — the size at
  // this scale, the file's exact length, pivots in [0,1], the pixels' checksum. Then it is drawn again.
  static bool ReadKept(const std::string& file, float pixelsPerUnit, size_t svgBytes, Vec2& size, Vec2& pivot,
                       Image& out);
  // Rasterises one SVG file at `pixelsPerUnit` into `out`; fills `size` (reference units) and `pivot`.
  // Skips drawing when `out` is nullptr. False, with `error` set, for a missing or broken file.
  static bool Rasterise(const std::string& path, float pixelsPerUnit, Vec2& size, Vec2& pivot, Image* out,
                        std::string& error);

 private:
  struct Entry {
    Sprite sprite;
    bool ok = false;
  };
  // One sprite's picture as drawn (on any thread), before it becomes a texture.
  struct Drawn {
    bool ok = false;
    Image img;
    Vec2 size, pivot;
    std::string error;
  };
  struct Job;
  struct Batch;
  std::string PathOf(const std::string& name) const;
  void Draw(const std::string& path, float scale, Drawn& d) const;
  bool Load(const std::string& name, Entry& e);
  // The texture for what was drawn (main thread); false, logged, when it could not be drawn.
  bool Take(const std::string& path, Drawn& d, Entry& e);
  void JoinFinishedBatches(bool all);
  // Rasterise() through the disk cache: `keep` writes what was drawn.
  static bool RasteriseCached(const std::string& path, float pixelsPerUnit, bool keep, Vec2& size, Vec2& pivot,
                              Image& out, std::string& error);

  Renderer& renderer_;
  std::string dir_;
  float scale_;
  const float firstScale_;  // the scale kept in the disk cache
  std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string, std::shared_ptr<Job>> pending_;  // asked of Prefetch, not yet taken
  std::vector<std::unique_ptr<Batch>> batches_;                     // worker threads of Prefetch calls
};

}  // namespace engine

// Graphics: the drawing service the app owns — the renderer, the art and text caches, the display
// scale — and the render pass that draws the scene each frame.
//
// Draw order: the main camera's background; the world (every SpriteRenderer and ParticleSystem outside
// a canvas, by sortingOrder and then tree order); then the canvases, "camera" ones before "overlay"
// ones, each group by sortingOrder and then tree order, each drawing its UI tree in tree order (the
// last child on top). Inactive objects and disabled components draw nothing. The 720x1280 reference
// screen is fitted into the output keeping its aspect (black bars elsewhere); when the output's size
// changes the art and text are redrawn at the new scale.
// With the null renderer the pass returns at once. The pass reuses its buffers and sorts the world
// only when the set or order of drawables changed.
// A frame is first recorded as a list of renderer commands; when the list equals the last presented
// one (nothing on screen moved, changed colour, text or art) nothing is drawn or presented, so an idle
// screen costs only the walk of its tree. When only some quads changed and the renderer keeps its last
// frame, only the rectangle around their old and new places is drawn again (a pulsing button costs its
// own pixels, not the screen's). Invalidate() forces the next frame out whole (window exposed).
// One Graphics at a time; main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ArtCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Drawable.h"

namespace engine {

class World;
class Transform;
class Canvas;

class Graphics {
 public:
  // Makes the service over `renderer` (which must outlive it), with art from contentDir/art, and
  // registers the render pass as `world`'s render hook (chaining any hook already there).
  static std::unique_ptr<Graphics> Install(World& world, Renderer& renderer, const std::string& contentDir,
                                           const std::string& fontDir = TextRenderer::kSystemFontDir);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // The live service, or null (logic tests run without one).
  static Graphics* Current();

  // The renderer, art cache and text cache this service draws with.
  Renderer& renderer() const { return renderer_; }
  ArtCache& art() { return *art_; }
  TextRenderer& text() { return *text_; }
  // A sprite of the art cache by name; null for "" or art that cannot load (logged once by the cache).
  const Sprite* GetSprite(const std::string& name);
  // Identifies this service, so cached sprite pointers from an earlier one are never used.
  uint32_t Serial() const { return serial_; }

  // Starts drawing, on the art cache's worker threads, the art of every enabled drawable on an active
  // object of the world, in tree order: called once a scene is loaded, before its first frame asks.
  // What that frame does not take is dropped when the next one begins.
  void PrefetchSceneArt();

  // Skips drawing while off (the app's fast headless frames nobody sees).
  void SetDrawing(bool on) { drawing_ = on; }
  // Draws one frame now (the render hook calls it after every World step).
  void RenderFrame();
  // Quads handed to the renderer in the last frame (tests, benchmarks).
  int LastDrawCount() const { return drawCount_; }
  // Frames this service has drawn (the null renderer and SetDrawing(false) frames do not count).
  int64_t FramesDrawn() const { return framesDrawn_; }
  // Of those, the frames that were handed to the renderer; the rest equalled the frame before.
  int64_t FramesPresented() const { return framesPresented_; }
  // Of those, the frames only partly drawn again (the rest of the picture kept from the frame before).
  int64_t FramesPartial() const { return framesPartial_; }
  // The next frame is drawn and presented even when it equals the last one (the window was exposed,
  // something outside the scene drew over it).
  void Invalidate() { invalid_ = true; }

  // Drawables call these instead of the renderer directly, so clipping and counting stay in one place.
  void Submit(const DrawQuad& q);

 private:
  Graphics(Renderer& renderer, const std::string& contentDir, const std::string& fontDir);
  void UpdateScale();
  void CollectWorld(Transform* t, const Affine& parent);
  void DrawWorld();
  void DrawUi(Transform* t, const Affine& m, float alpha);  // t active; m: t's local -> canvas
  void PushClip(const Rect& px, Rect& saved, bool& savedOn);
  void PopClip(const Rect& saved, bool savedOn);
  void RecordClip(const Rect* r);  // null: clipping ends
  // Replays the recorded frame into the renderer: all of it, or only what touches `dirty` (pixels).
  void Present(const Rect* dirty);
  // The pixel rectangle to redraw when this frame differs from the shown one only in some quads; false
  // when the whole frame must be drawn.
  bool DirtyRect(Rect& out) const;

  // One renderer call of a frame, as recorded.
  struct Cmd {
    enum Kind : uint8_t { Quad, Clip, NoClip } kind = Quad;
    DrawQuad q;
    TextureId texture = 0;  // the sprite's texture and source when recorded (a text sprite may be redrawn)
    Rect source;
    bool operator==(const Cmd& o) const;
    Rect Bounds() const;  // pixels a quad may touch (with a margin for filtering)
    bool ClipExact() const;  // drawn clipped, it repeats its unclipped pixels exactly
  };

  struct Item {
    Drawable* d;
    Affine m;
    int order;
    uint32_t seq;
  };

  Renderer& renderer_;
  std::unique_ptr<ArtCache> art_;
  std::unique_ptr<TextRenderer> text_;
  float scale_ = 1;
  int outW_ = 0, outH_ = 0;
  uint32_t serial_;
  bool drawing_ = true;
  int prefetchFrames_ = 0;  // frames left until untaken prefetched art is dropped
  int drawCount_ = 0;
  int64_t framesDrawn_ = 0;
  int64_t framesPresented_ = 0;
  int64_t framesPartial_ = 0;
  bool invalid_ = true;
  Color clear_;
  std::vector<Cmd> cmds_, shown_;  // this frame's commands; the last presented frame's
  // Per-frame buffers, kept between frames so a steady scene allocates nothing.
  std::vector<Item> items_;
  std::vector<uint32_t> perm_;                           // draw order of items_ when not in tree order
  std::vector<std::pair<const Drawable*, int>> lastSig_;  // what perm_ was sorted for
  std::vector<Canvas*> canvases_;
  Rect clip_;
  bool clipOn_ = false;
  DrawContext ctx_;
};

}  // namespace engine

// Sections: the service · the frame · the world pass · the canvas pass · clipping.
#include "engine/scene/Graphics.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Canvas.h"
#include "engine/scene/CanvasGroup.h"
#include "engine/scene/RectMask.h"
#include "engine/scene/Screen.h"

namespace engine {

namespace {
Graphics* g_current = nullptr;
uint32_t g_nextSerial = 1;
}  // namespace

// ---- the service ----

std::unique_ptr<Graphics> Graphics::Install(World& world, Renderer& renderer, const std::string& contentDir,
                                            const std::string& fontDir) {
  std::unique_ptr<Graphics> g(new Graphics(renderer, contentDir, fontDir));
  auto& hooks = world.Hooks();
  auto prev = hooks.render;
  // The hook reaches its own service through Current() and its serial, so a World that outlives the
  // service draws nothing, and a later Graphics installed on the same World is not drawn twice.
  uint32_t serial = g->Serial();
  hooks.render = [prev, serial] {
    if (prev) prev();
    if (Graphics* cur = Graphics::Current(); cur && cur->Serial() == serial) cur->RenderFrame();
  };
  return g;
}

Graphics::Graphics(Renderer& renderer, const std::string& contentDir, const std::string& fontDir)
    : renderer_(renderer), serial_(g_nextSerial++) {
  assert(!g_current && "one Graphics at a time");
  Screen::SetSize(renderer.Width(), renderer.Height());
  outW_ = renderer.Width();
  outH_ = renderer.Height();
  scale_ = Screen::scale();
  art_ = std::make_unique<ArtCache>(renderer, contentDir + "/art", scale_);
  text_ = std::make_unique<TextRenderer>(renderer, fontDir, scale_);
  ctx_.graphics = this;
  items_.reserve(256);
  cmds_.reserve(512);
  shown_.reserve(512);
  perm_.reserve(256);
  lastSig_.reserve(256);
  canvases_.reserve(8);
  g_current = this;
}

Graphics::~Graphics() {
  if (framesDrawn_ > 0)
    Log::Debug("render: " + std::to_string(framesPresented_) + " of " + std::to_string(framesDrawn_) +
              " frames changed and were presented, " + std::to_string(framesPartial_) + " of them in part");
  if (g_current == this) g_current = nullptr;
  Screen::Reset();
}

Graphics* Graphics::Current() { return g_current; }

const Sprite* Graphics::GetSprite(const std::string& name) { return name.empty() ? nullptr : art_->Get(name); }

void Graphics::PrefetchSceneArt() {
  std::vector<std::string> names;
  auto walk = [&](auto& self, Transform* t) -> void {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->IsDestroyed()) return;
    for (auto& c : go->components())
      if (auto* d = Component::AsRole<Drawable>(c.get(), Component::kDrawable); d && d->enabled())
        if (!d->ArtName().empty()) names.push_back(d->ArtName());
    for (Transform* ch : t->children()) self(self, ch);
  };
  World& w = World::Get();
  for (Transform* root : {w.SceneRoot(), w.PersistentRoot()})
    for (Transform* ch : root->children()) walk(walk, ch);
  UpdateScale();  // the scale the first frame draws at
  art_->Prefetch(names);
  prefetchFrames_ = 2;
}

void Graphics::UpdateScale() {
  int w = renderer_.Width(), h = renderer_.Height();
  if (w == outW_ && h == outH_) return;
  outW_ = w;
  outH_ = h;
  Screen::SetSize(w, h);
  if (Screen::scale() != scale_) {
    scale_ = Screen::scale();
    art_->SetScale(scale_);
    text_->SetScale(scale_);
  }
}

void Graphics::Submit(const DrawQuad& q) {
  Cmd c;
  c.q = q;
  if (q.sprite) {
    c.texture = q.sprite->texture;
    c.source = q.sprite->source;
  }
  cmds_.push_back(c);
  ++drawCount_;
}

bool Graphics::Cmd::operator==(const Cmd& o) const {
  if (kind != o.kind) return false;
  if (kind == NoClip) return true;
  const DrawQuad& a = q;
  const DrawQuad& b = o.q;
  if (std::memcmp(&a.xf, &b.xf, sizeof a.xf) != 0) return false;  // six floats, no padding
  if (kind == Clip) return true;                                    // the clip rect travels in xf
  return a.sprite == b.sprite && texture == o.texture && source == o.source && a.size.x == b.size.x &&
         a.size.y == b.size.y && a.pivot.x == b.pivot.x && a.pivot.y == b.pivot.y && a.tint == b.tint &&
         a.fill == b.fill && a.fillAmount == b.fillAmount && a.fillOrigin == b.fillOrigin &&
         a.fillClockwise == b.fillClockwise;
}

Rect Graphics::Cmd::Bounds() const {
  float x0 = -q.pivot.x * q.size.x, x1 = (1 - q.pivot.x) * q.size.x;
  float y0 = -q.pivot.y * q.size.y, y1 = (1 - q.pivot.y) * q.size.y;
  Vec2 c[4] = {q.xf.Apply({x0, y0}), q.xf.Apply({x1, y0}), q.xf.Apply({x0, y1}), q.xf.Apply({x1, y1})};
  float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
  for (const Vec2& p : c) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  constexpr float kMargin = 2;  // linear filtering and rounding reach a pixel past the edge
  return {std::floor(minX) - kMargin, std::floor(minY) - kMargin, std::ceil(maxX - minX) + 2 * kMargin + 1,
          std::ceil(maxY - minY) + 2 * kMargin + 1};
}

bool Graphics::Cmd::ClipExact() const {
  if (!q.sprite) return true;
  if (q.fill != FillMethod::None || q.xf.b != 0 || q.xf.c != 0 || source.w <= 0 || source.h <= 0) return false;
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
  return near(std::fabs(q.xf.a * q.size.x), source.w) && near(std::fabs(q.xf.d * q.size.y), source.h);
}

namespace {
Rect Union(const Rect& a, const Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

bool Graphics::DirtyRect(Rect& out) const {
  if (!renderer_.KeepsLastFrame() || cmds_.size() != shown_.size()) return false;
  Rect d;
  for (size_t i = 0; i < cmds_.size(); ++i) {
    if (cmds_[i] == shown_[i]) continue;
    if (cmds_[i].kind != Cmd::Quad || shown_[i].kind != Cmd::Quad) return false;  // a clip changed
    d = Union(d, Union(cmds_[i].Bounds(), shown_[i].Bounds()));
  }
  // Drawing clipped to the dirty rectangle repeats the full frame's pixels exactly only for solid quads
  // and for textures copied unscaled and upright; SDL maps a clipped scaled or turned copy a fraction of
  // a texel differently. Such quads are never cut by the rectangle: it grows until it holds each of
  // them that it touches (a full-screen scaled backdrop then means a whole frame, which is right).
  for (bool grew = true; grew;) {
    grew = false;
    for (const Cmd& c : cmds_) {
      if (c.kind != Cmd::Quad || c.ClipExact()) continue;
      Rect b = c.Bounds();
      if (!Overlaps(b, d)) continue;
      Rect u = Union(d, b);
      if (u == d) continue;
      d = u;
      grew = true;
    }
  }
  // Past half the screen a whole frame costs about the same and is simpler.
  float w = static_cast<float>(outW_), h = static_cast<float>(outH_);
  float x0 = std::max(0.f, d.x), y0 = std::max(0.f, d.y);
  float x1 = std::min(w, d.x + d.w), y1 = std::min(h, d.y + d.h);
  if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) > 0.5f * w * h) return false;
  out = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

void Graphics::Present(const Rect* dirty) {
  if (dirty)
    renderer_.BeginPartialFrame(clear_, *dirty);
  else
    renderer_.BeginFrame(clear_);
  for (const Cmd& c : cmds_) {
    if (c.kind == Cmd::Quad) {
      if (!dirty || Overlaps(c.Bounds(), *dirty)) renderer_.Draw(c.q);
    } else if (c.kind == Cmd::Clip)
      renderer_.SetClip({c.q.xf.a, c.q.xf.b, c.q.xf.c, c.q.xf.d});
    else
      renderer_.ClearClip();
  }
  renderer_.EndFrame();
  ++framesPresented_;
}

// ---- the frame ----

void Graphics::RenderFrame() {
  // Art drawn ahead that the first frame after the prefetch did not take is not kept.
  if (prefetchFrames_ > 0 && --prefetchFrames_ == 0) art_->DropPrefetched();
  if (!drawing_ || renderer_.IsNull() || !World::Exists()) return;
  UpdateScale();
  drawCount_ = 0;
  ++framesDrawn_;
  Camera* cam = Camera::main();
  Color bg = cam ? cam->backgroundColor : Color::Black();
  Rect vp = Screen::viewport();
  bool bars = vp.x > 0.5f || vp.y > 0.5f;
  Color clear = bars ? Color::Black() : bg;
  cmds_.clear();
  clipOn_ = false;
  if (bars) {
    DrawQuad q;
    q.xf = {1, 0, 0, -1, vp.x, vp.y + vp.h};
    q.pivot = {0, 0};
    q.size = {vp.w, vp.h};
    q.tint = bg;
    Submit(q);
    --drawCount_;  // the bars' backdrop is not a scene quad
    clip_ = vp;  // nothing spills onto the bars
    clipOn_ = true;
    RecordClip(&vp);
  }

  DrawWorld();

  Canvas::CollectSorted(canvases_);
  for (Canvas* c : canvases_) {
    ctx_.toScreen = c->ScreenMatrix();
    ctx_.alpha = 1;
    DrawUi(c->transform(), Affine{}, 1);  // the canvas's own space is the pass's space
  }
  if (clipOn_) RecordClip(nullptr);
  clipOn_ = false;
  // An unchanged frame is not drawn again.
  bool same = !invalid_ && clear == clear_ && cmds_.size() == shown_.size() && cmds_ == shown_;
  if (same) return;
  Rect dirty;
  bool partial = !invalid_ && clear == clear_ && DirtyRect(dirty);
  clear_ = clear;
  invalid_ = false;
  Present(partial ? &dirty : nullptr);
  if (partial) ++framesPartial_;
  std::swap(cmds_, shown_);
}

// ---- the world pass ----

void Graphics::CollectWorld(Transform* t, const Affine& parent) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->IsDestroyed()) return;
  Affine m = parent * LocalMatrix(t);
  for (auto& c : go->components())
    if (c->HasRole(Component::kCanvas)) return;  // a canvas draws its own tree, after the world
  for (auto& c : go->components())
    if (auto* d = Component::AsRole<Drawable>(c.get(), Component::kDrawable); d && d->enabled())
      items_.push_back({d, m, d->SortingOrder(), static_cast<uint32_t>(items_.size())});
  for (Transform* ch : t->children()) CollectWorld(ch, m);
}

void Graphics::DrawWorld() {
  items_.clear();
  World& w = World::Get();
  for (Transform* root : {w.SceneRoot(), w.PersistentRoot()})
    for (Transform* ch : root->children()) CollectWorld(ch, Affine{});
  if (Camera* cam = Camera::main())
    ctx_.toScreen = cam->WorldToScreenMatrix();
  else
    ctx_.toScreen = Screen::CanvasToScreenMatrix();  // no camera: world units are canvas units
  ctx_.alpha = 1;

  bool inOrder = std::is_sorted(items_.begin(), items_.end(),
                                [](const Item& a, const Item& b) { return a.order < b.order; });
  if (inOrder) {
    for (const Item& it : items_) it.d->Draw(ctx_, it.m);
    return;
  }
  // Sort again only when the drawables or their orders changed since the last sort.
  bool same = lastSig_.size() == items_.size();
  for (size_t i = 0; same && i < items_.size(); ++i)
    same = lastSig_[i].first == items_[i].d && lastSig_[i].second == items_[i].order;
  if (!same) {
    lastSig_.clear();
    perm_.clear();
    for (const Item& it : items_) {
      lastSig_.push_back({it.d, it.order});
      perm_.push_back(it.seq);
    }
    std::sort(perm_.begin(), perm_.end(), [this](uint32_t a, uint32_t b) {
      const Item &x = items_[a], &y = items_[b];
      return x.order != y.order ? x.order < y.order : x.seq < y.seq;
    });
  }
  for (uint32_t i : perm_) items_[i].d->Draw(ctx_, items_[i].m);
}

// ---- the canvas pass ----

void Graphics::DrawUi(Transform* t, const Affine& m, float alpha) {
  GameObject* go = t->gameObject();
  RectMask* mask = nullptr;
  for (auto& c : go->components()) {
    if (auto* g = Component::AsRole<CanvasGroup>(c.get(), Component::kCanvasGroup); g && g->enabled())
      alpha *= Clamp01(g->alpha);
    if (auto* rm = Component::AsRole<RectMask>(c.get(), Component::kRectMask); rm && rm->enabled()) mask = rm;
  }
  if (alpha <= 0) return;  // nothing below can show
  Rect saved;
  bool savedOn = false;
  if (mask) {
    PushClip(mask->PixelRect(ctx_.toScreen * m), saved, savedOn);
    if (clip_.w <= 0 || clip_.h <= 0) {  // clipped away entirely
      PopClip(saved, savedOn);
      return;
    }
  }
  ctx_.alpha = alpha;
  for (auto& c : go->components())
    if (auto* d = Component::AsRole<Drawable>(c.get(), Component::kDrawable); d && d->enabled()) d->Draw(ctx_, m);
  for (Transform* ch : t->children())
    if (ch->gameObject()->activeSelf() && !ch->gameObject()->IsDestroyed() && !Canvas::DrawsApart(ch))
      DrawUi(ch, m * LocalMatrix(ch), alpha);
  if (mask) PopClip(saved, savedOn);
}

// ---- clipping ----

void Graphics::PushClip(const Rect& px, Rect& saved, bool& savedOn) {
  saved = clip_;
  savedOn = clipOn_;
  Rect r = px;
  if (clipOn_) {
    float x0 = std::max(r.x, clip_.x), y0 = std::max(r.y, clip_.y);
    float x1 = std::min(r.x + r.w, clip_.x + clip_.w), y1 = std::min(r.y + r.h, clip_.y + clip_.h);
    r = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  clip_ = r;
  clipOn_ = true;
  RecordClip(&r);
}

void Graphics::RecordClip(const Rect* r) {
  Cmd c;
  c.kind = r ? Cmd::Clip : Cmd::NoClip;
  if (r) c.q.xf = {r->x, r->y, r->w, r->h, 0, 0};
  cmds_.push_back(c);
}

void Graphics::PopClip(const Rect& saved, bool savedOn) {
  clip_ = saved;
  clipOn_ = savedOn;
  RecordClip(savedOn ? &saved : nullptr);
}

}  // namespace engine

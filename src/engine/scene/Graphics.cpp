// Sections: the service · the frame · the world pass · the canvas pass · clipping.
#include "engine/scene/Graphics.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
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
  perm_.reserve(256);
  lastSig_.reserve(256);
  canvases_.reserve(8);
  g_current = this;
}

Graphics::~Graphics() {
  if (g_current == this) g_current = nullptr;
  Screen::Reset();
}

Graphics* Graphics::Current() { return g_current; }

const Sprite* Graphics::GetSprite(const std::string& name) { return name.empty() ? nullptr : art_->Get(name); }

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
  renderer_.Draw(q);
  ++drawCount_;
}

// ---- the frame ----

void Graphics::RenderFrame() {
  if (!drawing_ || renderer_.IsNull() || !World::Exists()) return;
  UpdateScale();
  drawCount_ = 0;
  ++framesDrawn_;
  Camera* cam = Camera::main();
  Color bg = cam ? cam->backgroundColor : Color::Black();
  Rect vp = Screen::viewport();
  bool bars = vp.x > 0.5f || vp.y > 0.5f;
  renderer_.BeginFrame(bars ? Color::Black() : bg);
  clipOn_ = false;
  if (bars) {
    DrawQuad q;
    q.xf = {1, 0, 0, -1, vp.x, vp.y + vp.h};
    q.pivot = {0, 0};
    q.size = {vp.w, vp.h};
    q.tint = bg;
    renderer_.Draw(q);
    clip_ = vp;  // nothing spills onto the bars
    clipOn_ = true;
    renderer_.SetClip(vp);
  }

  DrawWorld();

  Canvas::CollectSorted(canvases_);
  for (Canvas* c : canvases_) {
    ctx_.toScreen = c->ScreenMatrix();
    ctx_.alpha = 1;
    DrawUi(c->transform(), Affine{}, 1);  // the canvas's own space is the pass's space
  }
  if (clipOn_) renderer_.ClearClip();
  clipOn_ = false;
  renderer_.EndFrame();
}

// ---- the world pass ----

void Graphics::CollectWorld(Transform* t, const Affine& parent) {
  GameObject* go = t->gameObject();
  if (!go->activeSelf() || go->IsDestroyed()) return;
  Affine m = parent * LocalMatrix(t);
  for (auto& c : go->components()) {
    Component* comp = c.get();
    if (dynamic_cast<Canvas*>(comp)) return;  // a canvas draws its own tree, after the world
  }
  for (auto& c : go->components())
    if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->enabled())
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
    if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) alpha *= Clamp01(g->alpha);
    if (auto* rm = dynamic_cast<RectMask*>(c.get()); rm && rm->enabled()) mask = rm;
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
    if (auto* d = dynamic_cast<Drawable*>(c.get()); d && d->enabled()) d->Draw(ctx_, m);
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
  renderer_.SetClip(r);
}

void Graphics::PopClip(const Rect& saved, bool savedOn) {
  clip_ = saved;
  clipOn_ = savedOn;
  if (savedOn)
    renderer_.SetClip(saved);
  else
    renderer_.ClearClip();
}

}  // namespace engine

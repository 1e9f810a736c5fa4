#include "engine/ui/LayoutRebuilder.h"

#include <bit>

#include "engine/core/GameObject.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/UIText.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {
namespace {

bool Live(Transform* t) { return t->gameObject()->activeSelf() && !t->gameObject()->IsDestroyed(); }

void ArrangeDown(Transform* t) {
  if (auto* g = LayoutGroup::Of(t->gameObject()); g && g->enabled()) g->Arrange();
  for (Transform* c : t->children())
    if (Live(c)) ArrangeDown(c);
}

void FitUp(Transform* t) {
  for (Transform* c : t->children())
    if (Live(c)) FitUp(c);
  if (auto* f = ContentSizeFitter::Of(t->gameObject()); f && f->enabled()) f->Apply();
}

bool IsLayoutComponent(const Component* c) {
  return c->enabled() && (c->HasRole(Component::kLayoutGroup) || c->HasRole(Component::kSizeFitter));
}

// ---- the memo's record of what a pass reads ----

constexpr uint64_t kEndOfChildren = ~uint64_t{0};

struct Writer {
  std::vector<uint64_t>& w;
  void Word(uint64_t v) { w.push_back(v); }
  void Ptr(const void* p) { w.push_back(reinterpret_cast<uintptr_t>(p)); }
  void Bits(float f) { w.push_back(std::bit_cast<uint32_t>(f)); }
  void Bits(Vec2 v) { w.push_back(uint64_t{std::bit_cast<uint32_t>(v.x)} << 32 | std::bit_cast<uint32_t>(v.y)); }
  void Bits(Color c) {
    Bits(Vec2{c.r, c.g});
    Bits(Vec2{c.b, c.a});
  }
};

// Everything ArrangeDown and FitUp read at `t` and below, in the order they walk.
void CollectDown(Transform* t, Writer& w, std::vector<const std::string*>& texts) {
  w.Ptr(t);
  if (t->IsRect()) {
    auto* rt = static_cast<RectTransform*>(t);
    w.Bits(rt->anchorMin);
    w.Bits(rt->anchorMax);
    w.Bits(rt->pivot);
    w.Bits(rt->sizeDelta);
    w.Bits(rt->anchoredPosition);
  }
  GameObject* go = t->gameObject();
  LayoutGroup* g = LayoutGroup::Of(go);
  w.Ptr(g);
  const bool group = g && g->enabled();
  if (g) {
    w.Word(uint64_t{g->enabled()} | uint64_t{g->IsVertical()} << 1 | uint64_t{g->childControlWidth} << 2 |
           uint64_t{g->childControlHeight} << 3 | uint64_t{g->reverseArrangement} << 4 |
           static_cast<uint64_t>(g->childAlignment) << 8);
    w.Bits(Vec2{g->padding.left, g->padding.right});
    w.Bits(Vec2{g->padding.top, g->padding.bottom});
    w.Bits(g->spacing);
  }
  ContentSizeFitter* f = ContentSizeFitter::Of(go);
  w.Ptr(f);
  if (f) {
    w.Word(uint64_t{f->enabled()} | static_cast<uint64_t>(f->horizontalFit) << 1 |
           static_cast<uint64_t>(f->verticalFit) << 3);
    const bool fits = f->horizontalFit != ContentSizeFitter::Fit::Unconstrained ||
                      f->verticalFit != ContentSizeFitter::Fit::Unconstrained;
    if (f->enabled() && fits && !group) {
      // A fitted text: what its measure depends on.
      auto* text = go->GetComponent<UIText>();
      w.Ptr(text);
      if (text) {
        Graphics* gr = Graphics::Current();
        w.Ptr(gr);
        if (gr) {
          w.Ptr(&gr->text());
          w.Bits(gr->text().Scale());
        }
        w.Word(uint64_t{text->enabled()} | uint64_t{text->bold} << 1 | uint64_t{text->wrap} << 2 |
               static_cast<uint64_t>(text->alignment) << 8);
        w.Bits(Vec2{text->fontSize, text->lineSpacing});
        w.Bits(text->outlineWidth);
        w.Bits(text->outlineColor);
        w.Bits(text->color);
        texts.push_back(&text->text);
      }
    }
  }
  for (Transform* c : t->children())
    if (Live(c)) CollectDown(c, w, texts);
  w.Word(kEndOfChildren);
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) {
  if (!rt) return;
  ArrangeDown(rt);
  FitUp(rt);
  ArrangeDown(rt);
}

bool LayoutRebuilder::IsLayoutRoot(const RectTransform* rt) {
  for (Transform* t = rt->parent(); t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    if (!go->MayHaveRole(Component::kLayoutGroup) && !go->MayHaveRole(Component::kSizeFitter)) continue;
    for (auto& c : go->components())
      if (IsLayoutComponent(c.get())) return false;
  }
  return true;
}

void LayoutMemo::Collect(RectTransform* rt, Inputs& out) {
  out.words.clear();
  out.texts.clear();
  Writer w{out.words};
  w.Bits(rt->RectSize());  // the root's size comes from above the tree
  CollectDown(rt, w, out.texts);
}

bool LayoutMemo::Same(const Inputs& now) const {
  if (now.words != words_ || now.texts.size() != texts_.size()) return false;
  for (size_t i = 0; i < texts_.size(); ++i)
    if (*now.texts[i] != texts_[i]) return false;
  return true;
}

void LayoutMemo::Keep(const Inputs& now) {
  words_ = now.words;
  texts_.resize(now.texts.size());
  for (size_t i = 0; i < texts_.size(); ++i) texts_[i] = *now.texts[i];
  kept_ = true;
}

bool LayoutMemo::Rebuild(RectTransform* rt) {
  if (!rt) return false;
  Collect(rt, scratch_);
  const bool same = kept_ && Same(scratch_);
  if (same && settled_) return false;
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  Collect(rt, after_);
  // The pass settled when what it left is what it found (the kept record is the previous pass's, so
  // `same` alone would not say so). Texts are not the pass's to change: their components' addresses,
  // in the words, are enough here.
  settled_ = after_.words == scratch_.words;
  Keep(after_);
  return true;
}

}  // namespace engine

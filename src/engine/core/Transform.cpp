#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  // No parent means the scene's root level, as objects never float outside the tree.
  if (!p && World::Exists()) p = World::Get().SceneRoot();
  if (p == parent_) return;
  for (Transform* a = p; a; a = a->parent_) assert(a != this && "parenting would make a cycle");
  Vec2 wpos;
  float wrot = 0;
  Vec2 wscale;
  if (worldPositionStays) {
    wpos = position();
    wrot = rotation();
    wscale = lossyScale();
  }
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  parent_ = p;
  GameObject::TreeChanged();
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wpos);
    SetRotation(wrot);
    Vec2 ps = p ? p->lossyScale() : Vec2{1, 1};
    localScale = {ps.x != 0 ? wscale.x / ps.x : wscale.x, ps.y != 0 ? wscale.y / ps.y : wscale.y};
  }
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  i = std::clamp(i, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + i, this);
  GameObject::SearchChanged();  // the first one found in a search may be another
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Descends one name at a time, taking the first match without backtracking to a later sibling of
// the same name. Empty parts are skipped, so "" returns this transform.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (Transform* c : cur->children_)
        if (!c->gameObject()->IsDestroyed() && c->gameObject()->name() == part) {
          next = c;
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

Affine Transform::LocalToWorld() const {
  if (IsRect()) const_cast<RectTransform*>(static_cast<const RectTransform*>(this))->ApplyLayout();
  Affine m = Affine::TRS(localPosition, localRotation, localScale);
  return parent_ ? parent_->LocalToWorld() * m : m;
}

void Transform::SetPosition(Vec2 world) {
  localPosition = parent_ ? parent_->WorldToLocal().Apply(world) : world;
  // Without this the next LocalToWorld would lay the rect out at its old anchored position.
  if (IsRect()) static_cast<RectTransform*>(this)->SyncAnchoredFromLocal();
}

float Transform::rotation() const {
  float r = localRotation;
  for (Transform* p = parent_; p; p = p->parent_) r += p->localRotation;
  return r;
}
void Transform::SetRotation(float worldDeg) { localRotation = worldDeg - (parent_ ? parent_->rotation() : 0.f); }

Vec2 Transform::lossyScale() const {
  Vec2 s = localScale;
  for (Transform* p = parent_; p; p = p->parent_) s = {s.x * p->localScale.x, s.y * p->localScale.y};
  return s;
}

Vec2 Transform::up() const { return LocalToWorld().ApplyVector({0, 1}).Normalized(); }
Vec2 Transform::right() const { return LocalToWorld().ApplyVector({1, 0}).Normalized(); }

// ---- RectTransform ----

static Rect ParentRect(const Transform* parent) {
  if (parent && parent->IsRect()) return static_cast<const RectTransform*>(parent)->LocalRect();
  return Rect{0, 0, 0, 0};
}

Vec2 RectTransform::RectSize() const {
  // Both counters only grow, so their sum names the state of every input: the parent chain (the tree's
  // epoch) and the anchors and sizes on it (the rect edits).
  const uint64_t stamp = GameObject::TreeEpoch() + RectInput::edits;
  if (sizeStamp_ == stamp) return size_;
  Rect pr = ParentRect(parent());
  size_ = {pr.w * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.h * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  sizeStamp_ = stamp;
  return size_;
}

Rect RectTransform::LocalRect() const {
  Vec2 s = RectSize();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

void RectTransform::ApplyLayout() {
  Rect pr = ParentRect(parent());
  // A 720 wide parent with a centred pivot has x -360: anchors at 0 give a reference of -360,
  // anchors 0 to 1 with pivot 0.5 give 0.
  Vec2 anchorRef{pr.x + pr.w * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
                 pr.y + pr.h * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
  localPosition = anchorRef + anchoredPosition;
}

void RectTransform::SyncAnchoredFromLocal() {
  Rect pr = ParentRect(parent());
  // This reference must match the one in ApplyLayout, or a round trip would shift the rect.
  Vec2 anchorRef{pr.x + pr.w * (anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x),
                 pr.y + pr.h * (anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y)};
  anchoredPosition = localPosition - anchorRef;
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
  Rect r = LocalRect();
  Affine m = LocalToWorld();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.h});
  out[2] = m.Apply({r.x + r.w, r.y + r.h});
  out[3] = m.Apply({r.x + r.w, r.y});
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  // Testing in local space lets a plain rect test serve rotated and scaled rects.
  Vec2 local = WorldToLocal().Apply(world);
  return LocalRect().Contains(local);
}

}  // namespace engine

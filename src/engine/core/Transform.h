// Transform and RectTransform: where an object is.
//
// Transform: local position, rotation about z in degrees (counter-clockwise, not wrapped: a tween may turn
// it past 360) and scale, relative to the parent. World values are computed on demand.
// RectTransform: a Transform for UI under a Canvas, placed by anchors, pivot, size and anchored position
// in canvas units (720x1280 reference, y up). Its `localPosition` is derived from those each layout pass.
// Children are ordered; the last child draws on top. Main thread only.
#pragma once
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform : public Component {
 public:
  Vec2 localPosition;
  float localZ = 0;  // kept for content and the perspective effects camera; not used by 2D ordering
  float localRotation = 0;  // degrees
  Vec2 localScale{1, 1};

  Transform* parent() const { return parent_; }
  // Reparents, keeping the local values (worldPositionStays = false) or the world position and rotation.
  // nullptr moves the object to the scene's root level.
  void SetParent(Transform* p, bool worldPositionStays = false);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  // Child by slash path ("Bg/double/btn_double"); null when absent. Inactive children are found too.
  Transform* Find(const std::string& path) const;

  // Local -> world matrix (parents applied).
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }
  Vec2 position() const { return LocalToWorld().Translation(); }
  void SetPosition(Vec2 world);
  // World rotation in degrees (sum of the chain; unwrapped).
  float rotation() const;
  void SetRotation(float worldDeg);
  Vec2 lossyScale() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }
  // Vector pointing along the local +y / +x axis in world space.
  Vec2 up() const;
  Vec2 right() const;

  // A plain flag, not a virtual call: the layout, render and raycast walks ask it of every object.
  bool IsRect() const { return isRect_; }

 protected:
  bool isRect_ = false;

 private:
  friend class GameObject;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// A rect's size input (anchors, pivot, sizeDelta): reads as a Vec2 and is written like one, and a write
// that changes its bits marks every remembered rect size stale. There is no way to write one unseen
// (no Vec2& to it), so the size cache below cannot go stale behind the layout's back.
class RectInput {
 public:
  class Axis {
   public:
    constexpr Axis(float v = 0) : v_(v) {}
    constexpr operator float() const { return v_; }
    Axis& operator=(const Axis& o) { return Set(o.v_); }
    Axis& operator=(float f) { return Set(f); }
    Axis& operator+=(float f) { return Set(v_ + f); }
    Axis& operator-=(float f) { return Set(v_ - f); }
    Axis& operator*=(float f) { return Set(v_ * f); }
    Axis& operator/=(float f) { return Set(v_ / f); }

   private:
    Axis& Set(float f) {
      if (std::bit_cast<uint32_t>(f) != std::bit_cast<uint32_t>(v_)) ++edits;
      v_ = f;
      return *this;
    }
    float v_;
  };
  Axis x, y;

  constexpr explicit RectInput(Vec2 v) : x(v.x), y(v.y) {}
  RectInput(const RectInput& o) = default;
  RectInput& operator=(const RectInput& o) { return *this = Vec2(o); }
  RectInput& operator=(Vec2 v) {
    x = v.x;
    y = v.y;
    return *this;
  }
  constexpr operator Vec2() const { return {x, y}; }
  Vec2 operator+(Vec2 o) const { return Vec2(*this) + o; }
  Vec2 operator-(Vec2 o) const { return Vec2(*this) - o; }
  Vec2 operator*(float s) const { return Vec2(*this) * s; }
  bool operator==(Vec2 o) const { return Vec2(*this) == o; }

  // Counts the changing writes to any rect's size inputs (main thread only, as the tree is).
  static inline uint64_t edits = 0;
};

class RectTransform : public Transform {
 public:
  RectTransform() { isRect_ = true; }
  RectInput anchorMin{Vec2{0.5f, 0.5f}};
  RectInput anchorMax{Vec2{0.5f, 0.5f}};
  RectInput pivot{Vec2{0.5f, 0.5f}};
  RectInput sizeDelta{Vec2{100, 100}};
  Vec2 anchoredPosition;  // places the rect but sizes nothing: a plain field

  // The rect's size after anchors are applied, from the parent rect (canvas units). Remembered until a
  // size input of any rect changes or the tree does (a parent, an object, a component).
  Vec2 RectSize() const;
  // The rect in this object's local space: min corner and size (pivot at origin).
  Rect LocalRect() const;
  // Recomputes localPosition from anchors; called by the layout pass before drawing and raycasts.
  void ApplyLayout();
  // Inverse of ApplyLayout for code that sets localPosition directly (moves, tweens).
  void SyncAnchoredFromLocal();
  // The four world-space corners (bottom-left, top-left, top-right, bottom-right).
  void GetWorldCorners(Vec2 out[4]) const;
  // True when the world point lies inside this rect.
  bool ContainsWorldPoint(Vec2 world) const;

 private:
  mutable Vec2 size_;
  mutable uint64_t sizeStamp_ = ~uint64_t{0};
};

}  // namespace engine

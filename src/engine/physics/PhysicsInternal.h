// PhysicsInternal: the physics module's own bookkeeping, shared by its .cpp files. Not for game code.
//
// A BodyLink ties one b2Body to the Transform it follows (or writes back): a Rigidbody2D owns one, and a
// collider with no Rigidbody2D on its object or an ancestor owns one for its own static body. A
// ColliderState is a collider's fixture and the link it hangs on. PoseWatch remembers a transform chain's
// local values so a step can tell cheaply (no trigonometry) whether anything on the way to the root moved.
#pragma once
#include <box2d/box2d.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

class Rigidbody2D;
class Collider2D;

namespace physics_internal {

// The local values of a transform and its ancestors, as last seen.
struct PoseWatch {
  static constexpr int kMaxLevels = 12;  // deeper chains always read as changed (correct, slower)
  static constexpr int kNone = 1 << 30;
  struct Level {
    const Transform* t = nullptr;
    Vec2 pos;
    float rot = 0;
    Vec2 scale;
  };
  struct Change {
    bool parents = false;    // the chain of parents differs from last time (or nothing was seen yet)
    int poseLevel = kNone;   // lowest level (0 = the object itself) whose position or rotation changed
    int scaleLevel = kNone;  // lowest level whose scale changed
    bool moved() const { return parents || poseLevel != kNone; }
    bool rescaled() const { return parents || scaleLevel != kNone; }
  };

  // Compares the chain from `t` to the root with what was seen, and remembers the chain as it is now.
  Change Update(const Transform* t) {
    Change c;
    int i = 0;
    for (const Transform* x = t; x; x = x->parent(), ++i) {
      if (i >= kMaxLevels) {
        count = -1;
        c.parents = true;
        c.poseLevel = c.scaleLevel = 0;
        return c;
      }
      Level& l = levels[i];
      if (i >= count || l.t != x) {
        c.parents = true;
        if (c.poseLevel == kNone) c.poseLevel = i;
        if (c.scaleLevel == kNone) c.scaleLevel = i;
        l = Level{x, x->localPosition, x->localRotation, x->localScale};
        continue;
      }
      if (!(l.pos == x->localPosition) || l.rot != x->localRotation) {
        if (c.poseLevel == kNone) c.poseLevel = i;
        l.pos = x->localPosition;
        l.rot = x->localRotation;
      }
      if (!(l.scale == x->localScale)) {
        if (c.scaleLevel == kNone) c.scaleLevel = i;
        l.scale = x->localScale;
      }
    }
    if (i != count) {
      c.parents = true;
      if (c.poseLevel == kNone) c.poseLevel = 0;
      if (c.scaleLevel == kNone) c.scaleLevel = 0;
    }
    count = i;
    return c;
  }
  // After the module itself wrote the object's own local position and rotation (write-back).
  void RecaptureSelf(const Transform* t) {
    if (count > 0 && levels[0].t == t) {
      levels[0].pos = t->localPosition;
      levels[0].rot = t->localRotation;
    }
  }
  void Forget() { count = -1; }

  Level levels[kMaxLevels];
  int count = -1;
};

// A transform's own local matrix, kept while its local values stay the same bit for bit (a knife on a
// turning target: only the target's matrix changes from step to step).
struct LocalMatrix {
  Vec2 pos, scale;
  float rot = 0;
  Affine m;
  bool known = false;
  const Affine& Of(const Transform* t) {
    if (!known || !Same(pos, t->localPosition) || !Same(scale, t->localScale) || !Same(rot, t->localRotation)) {
      pos = t->localPosition;
      scale = t->localScale;
      rot = t->localRotation;
      m = Affine::TRS(pos, rot, scale);
      known = true;
    }
    return m;
  }
  static bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
  static bool Same(Vec2 a, Vec2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }
};

struct BodyLink {
  b2Body* body = nullptr;
  Transform* transform = nullptr;     // the object the body follows or writes back to
  Rigidbody2D* rb = nullptr;          // null: the static body of the collider `owner`
  Collider2D* owner = nullptr;
  std::vector<Collider2D*> colliders; // whose fixtures are on this body
  PoseWatch watch;
  LocalMatrix local;                  // the transform's own local matrix, for its world pose
  int index = -1;                     // in the module's list of links; -1 when not in a world
  bool snap = true;                   // the next step takes the transform's pose without sweeping
  bool driven = false;                // kinematic with a velocity of its own: written back after steps
  bool stale = false;                 // a follower left behind its transform while nothing could reach it
  b2Vec2 goalPos{0, 0};               // a kinematic follower's pose at the end of this step (metres,
  float goalAngle = 0;                // radians): where it is drawn, and where a stale one belongs
  b2Vec2 lastPos{0, 0};               // the pose last written back (dynamic and driven bodies)
  float lastAngle = 0;
};

struct ColliderState {
  b2Fixture* fixture = nullptr;
  BodyLink* link = nullptr;           // the body the fixture is on
  BodyLink ownBody;                   // used when no Rigidbody2D is found on the object or its ancestors
  PoseWatch watch;                    // colliders on a child of their body's object: the relative pose
  int bodyDepth = 0;                  // levels from the collider's object up to the body's object
  int index = -1;                     // in the module's list of colliders; -1 when not registered
  bool dirty = false;                 // (re)attach before the next step or query
};

}  // namespace physics_internal
}  // namespace engine

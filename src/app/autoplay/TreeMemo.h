// TreeMemo: the built-in player's searches of the tree, kept until the tree changes.
//
// What GetComponentInChildren, FindObjectOfType or a walk over children finds depends only on the tree's
// shape: which objects are where, which are active or destroyed, which components they carry. Each of
// these moves GameObject::TreeEpoch, which stands still on most frames, so a search is run again only
// when the epoch moved or it starts from another root; until then its answer is the one the search would
// give (and the object it names is alive: a destroy moves the epoch).
//   TreeMemo<SignLayer> sign;
//   SignLayer* s = sign.Get(root, [&] { return world.FindObjectOfType<SignLayer>(); });
// Main thread only.
#pragma once
#include <cstdint>

#include "engine/core/GameObject.h"

namespace autoplay {

template <class T>
class TreeMemo {
 public:
  // The answer of `search` (T* ()), run again when the tree changed or `from` differs from the last call.
  template <class Search>
  T* Get(const void* from, Search&& search) {
    const uint64_t epoch = engine::GameObject::TreeEpoch();
    if (epoch != epoch_ || from != from_) {
      found_ = search();
      epoch_ = epoch;
      from_ = from;
    }
    return found_;
  }
  // Forgets the answer (a new run, or a world torn down).
  void Reset() { epoch_ = 0; }

 private:
  uint64_t epoch_ = 0;  // the tree's epoch starts at 1: 0 is never current
  const void* from_ = nullptr;
  T* found_ = nullptr;
};

}  // namespace autoplay

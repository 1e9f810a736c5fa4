// SpriteRef: a sprite named in content ("knife" for art/knife.svg), looked up in the running Graphics'
// art cache on first use and remembered until the Graphics changes.
//
// Without a Graphics (logic tests) it resolves to null and reports a zero size; drawing components then
// simply draw nothing. Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class SpriteRef {
 public:
  SpriteRef() = default;
  explicit SpriteRef(std::string name) : name_(std::move(name)) {}
  // The art name; empty means no sprite.
  const std::string& name() const { return name_; }
  // True when no sprite is named.
  bool empty() const { return name_.empty(); }
  // Changes the sprite (by art name).
  void Set(std::string name);
  // The sprite, or null (no name, art missing, or no Graphics).
  const Sprite* Get() const;
  // The sprite's size in reference units ({0, 0} when it cannot be resolved).
  Vec2 NaturalSize() const;

 private:
  std::string name_;
  mutable const Sprite* cached_ = nullptr;
  mutable uint32_t serial_ = 0;  // the Graphics the cache came from
};

}  // namespace engine

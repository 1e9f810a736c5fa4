/*
 * Resolves a sprite name lazily and caches the pointer under the serial of the Graphics that
 * supplied it.
 */
#include "engine/scene/SpriteRef.h"

#include "engine/scene/Graphics.h"

namespace engine {

void SpriteRef::Set(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  serial_ = 0;
  cached_ = nullptr;
}

const Sprite* SpriteRef::Get() const {
  if (name_.empty()) return nullptr;
  Graphics* g = Graphics::Current();
  if (!g) return nullptr;
  // A null result is cached too, so missing art is requested once per Graphics.
  if (serial_ != g->Serial()) {
    cached_ = g->GetSprite(name_);
    serial_ = g->Serial();
  }
  return cached_;
}

Vec2 SpriteRef::NaturalSize() const {
  const Sprite* s = Get();
  return s ? s->size : Vec2{};
}

}  // namespace engine

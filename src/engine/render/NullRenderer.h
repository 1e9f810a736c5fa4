// NullRenderer: a Renderer that draws nothing, for the fastest simulation and for logic tests.
//
// Textures get fresh ids (their pixels are not kept), so art and text still report their sizes; every draw
// is dropped and screenshots fail with a log line. IsNull() is true so callers may skip preparing pixels.
#pragma once
#include <memory>

#include "engine/render/Renderer.h"

namespace engine {

// A null renderer whose output pretends to be w x h pixels.
std::unique_ptr<Renderer> CreateNullRenderer(int w, int h);

}  // namespace engine

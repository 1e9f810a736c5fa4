// QuadGeometry: the triangles that draw one DrawQuad, its fill applied.
//
// Shared by the SDL renderers (which hand the result to SDL_RenderGeometry) and testable without SDL.
// The quad is walked in normalised coordinates (s, t) in [0,1]^2: s along local x (left to right), t along
// local y (bottom to top). A texture's rows run top-down, so t = 1 is the source rect's first row.
// Radial fills measure angles in that normalised square, so a quarter always ends on a side's middle and
// an eighth on a corner, whatever the aspect; "clockwise" is clockwise as seen with local y up, which is
// clockwise on screen because the quad's transform carries the y flip.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

struct QuadVertex {
  Vec2 pos;  // output pixels
  Vec2 uv;   // normalised texture coordinates
};

// Appends to `verts`/`indices` (triangle list, indices into verts) what draws `q` with texture
// coordinates taken from `uv` (normalised: x,y = top-left, w,h = extent). Draws nothing for an empty fill
// or a zero-sized quad.
void BuildQuadGeometry(const DrawQuad& q, const Rect& uv, std::vector<QuadVertex>& verts,
                       std::vector<int>& indices);

}  // namespace engine

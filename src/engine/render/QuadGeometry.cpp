#include "engine/render/QuadGeometry.h"

#include <cmath>

namespace engine {
namespace {

struct Mapper {
  const DrawQuad& q;
  const Rect& uv;
  QuadVertex operator()(float s, float t) const {
    Vec2 local{(s - q.pivot.x) * q.size.x, (t - q.pivot.y) * q.size.y};
    return {q.xf.Apply(local), {uv.x + s * uv.w, uv.y + (1.0f - t) * uv.h}};
  }
};

void AddRect(const Mapper& m, float s0, float t0, float s1, float t1, std::vector<QuadVertex>& verts,
             std::vector<int>& indices) {
  int base = static_cast<int>(verts.size());
  verts.push_back(m(s0, t1));  // top-left
  verts.push_back(m(s1, t1));  // top-right
  verts.push_back(m(s1, t0));  // bottom-right
  verts.push_back(m(s0, t0));  // bottom-left
  for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

// Point where the ray from the square's centre at `deg` leaves the square, in (s, t).
Vec2 SquareEdge(float deg) {
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  float k = 1.0f / std::fmax(std::fabs(c), std::fabs(s));
  return {0.5f + 0.5f * c * k, 0.5f + 0.5f * s * k};
}

}  // namespace

void BuildQuadGeometry(const DrawQuad& q, const Rect& uv, std::vector<QuadVertex>& verts,
                       std::vector<int>& indices) {
  if (q.size.x == 0 || q.size.y == 0) return;
  Mapper m{q, uv};
  float f = q.fill == FillMethod::None ? 1.0f : Clamp01(q.fillAmount);
  if (!(f > 0)) return;  // also rejects NaN
  if (f >= 1.0f) {
    AddRect(m, 0, 0, 1, 1, verts, indices);
    return;
  }
  switch (q.fill) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      if (q.fillOrigin == 1) AddRect(m, 1 - f, 0, 1, 1, verts, indices);
      else AddRect(m, 0, 0, f, 1, verts, indices);
      break;
    case FillMethod::Vertical:
      if (q.fillOrigin == 1) AddRect(m, 0, 1 - f, 1, 1, verts, indices);
      else AddRect(m, 0, 0, 1, f, verts, indices);
      break;
    case FillMethod::Radial360: {
      // A fan from the centre: the start edge point, every corner passed, the end point. Origins sit on a
      // side's middle, so corners come at 45, 135, 225 and 315 degrees of sweep.
      static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      float start = kStart[(q.fillOrigin % 4 + 4) % 4];
      float dir = q.fillClockwise ? -1.0f : 1.0f;
      float sweep = f * 360.0f;
      int base = static_cast<int>(verts.size());
      verts.push_back(m(0.5f, 0.5f));
      auto add = [&](float a) {
        Vec2 p = SquareEdge(start + dir * a);
        verts.push_back(m(p.x, p.y));
      };
      add(0);
      for (float corner = 45; corner < sweep; corner += 90) add(corner);
      add(sweep);
      int n = static_cast<int>(verts.size()) - base;
      for (int i = 1; i + 1 < n; ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
      }
      break;
    }
  }
}

}  // namespace engine

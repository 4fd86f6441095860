#include "content/gen/blade.h"

#include <algorithm>

#include "content/gen/shapes.h"

namespace qh::gen {

BladeProfile SampleProfile(int n, float x0, float x1, const std::function<float(float)>& top,
                           const std::function<float(float)>& bottom) {
  BladeProfile p;
  n = std::max(1, n);
  for (int i = 0; i <= n; ++i) {
    const float u = static_cast<float>(i) / n;
    const float t = top(u), b = bottom(u);
    p.x.push_back(x0 + (x1 - x0) * u);
    p.top.push_back(std::max(t, b));
    p.bottom.push_back(std::min(t, b));
  }
  return p;
}

namespace {

struct RingPoint {
  glm::vec2 yz;
  int face;  // the strip from this point to the next belongs to this face
};

enum Face { kFlat, kEdge, kSpine, kHoned, kShine };

}  // namespace

MeshData BuildBlade(const BladeProfile& p) {
  MeshData m;
  const size_t n = std::min({p.x.size(), p.top.size(), p.bottom.size()});
  if (n < 2) return m;

  // Cross-section rings, all with the same point count so strips line up.
  std::vector<std::vector<RingPoint>> rings(n);
  for (size_t i = 0; i < n; ++i) {
    const float bot = p.bottom[i], top = p.top[i], h = top - bot;
    const float t = 0.5f * p.thickness, e = p.bluntness * t;
    auto& r = rings[i];
    if (p.doubleEdged) {
      const float b = std::min(p.bevel, 0.45f * h);
      r = {{{bot, e}, kEdge},  {{bot + b, t}, kFlat},  {{top - b, t}, kEdge},  {{top, e}, kEdge},
           {{top, -e}, kEdge}, {{top - b, -t}, kFlat}, {{bot + b, -t}, kEdge}, {{bot, -e}, kEdge}};
    } else if (p.honed > 0.0f) {
      // The honed strip is steeper than the bevel: it takes a third of the way in. Above
      // it a polished line of the same slope as the bevel catches the light.
      const float b = std::min(p.bevel, 0.6f * h), hh = std::min(p.honed, 0.3f * b), th = e + 0.33f * (t - e);
      const float hs = std::min(p.honed, 0.3f * b), ts = th + (t - th) * hs / (b - hh);
      r = {{{bot, e}, kHoned},         {{bot + hh, th}, kShine},      {{bot + hh + hs, ts}, kEdge},
           {{bot + b, t}, kFlat},      {{top, t}, kSpine},            {{top, -t}, kFlat},
           {{bot + b, -t}, kEdge},     {{bot + hh + hs, -ts}, kShine}, {{bot + hh, -th}, kHoned},
           {{bot, -e}, kHoned}};
    } else {
      const float b = std::min(p.bevel, 0.6f * h);
      r = {{{bot, e}, kEdge},  {{bot + b, t}, kFlat},  {{top, t}, kSpine},
           {{top, -t}, kFlat}, {{bot + b, -t}, kEdge}, {{bot, -e}, kEdge}};
    }
  }
  const size_t k = rings[0].size();
  auto pos = [&](size_t i, size_t j) { return glm::vec3(p.x[i], rings[i][j].yz.x, rings[i][j].yz.y); };
  // A strip's colour at one of its points: faces of a ground blade shade with height.
  const bool ground = p.honed > 0.0f && !p.doubleEdged;
  auto colourAt = [&](int face, size_t i, float y) {
    if (face == kSpine) return p.spine;
    if (face == kHoned || face == kShine) return p.edge;
    if (!ground) return face == kFlat ? p.flat : p.edge;
    const float bot = p.bottom[i], h = std::max(1e-6f, p.top[i] - bot), b = std::min(p.bevel, 0.6f * h);
    if (face == kEdge) {
      const float u = std::clamp((y - bot) / b, 0.0f, 1.0f);
      return glm::mix(p.ground, glm::mix(p.ground, p.flat, 0.3f), u);
    }
    const float u = std::clamp((y - bot - b) / std::max(1e-6f, h - b), 0.0f, 1.0f);
    return glm::mix(p.flat, p.spine, p.flatShade * u);
  };

  for (size_t j = 0; j < k; ++j) {
    const size_t j2 = (j + 1) % k;
    const int face = rings[0][j].face;
    // Outward hint: from the section's middle toward the strip's middle.
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (size_t i = 0; i < n; ++i) {
      const glm::vec3 a = pos(i, j), b = pos(i, j2);
      const glm::vec3 along = pos(std::min(i + 1, n - 1), j) + pos(std::min(i + 1, n - 1), j2) -
                              pos(i > 0 ? i - 1 : 0, j) - pos(i > 0 ? i - 1 : 0, j2);
      const float midY = 0.5f * (p.top[i] + p.bottom[i]);
      const glm::vec3 hint(0.0f, 0.5f * (a.y + b.y) - midY, 0.5f * (a.z + b.z));
      glm::vec3 nrm = glm::cross(along, b - a);
      if (glm::dot(nrm, hint) < 0) nrm = -nrm;
      if (glm::length(nrm) < 1e-10f) nrm = glm::length(hint) > 1e-10f ? hint : glm::vec3(0, -1, 0);
      nrm = glm::normalize(nrm);
      // A ground blade's polish: the bevel and the line above the edge turn a little toward
      // the light overhead, as a mirror finish would throw it back, so they read as bands.
      if (ground && (face == kEdge || face == kShine))
        nrm = glm::normalize(nrm + glm::vec3(0.0f, face == kShine ? 1.0f : 0.3f, 0.0f));
      for (const glm::vec3& q : {a, b}) {
        m.positions.push_back(q);
        m.normals.push_back(nrm);
        m.colors.push_back(colourAt(face, i, q.y));
      }
    }
    for (size_t i = 0; i + 1 < n; ++i) {
      const auto a = static_cast<std::uint32_t>(base + 2 * i), b = a + 1, c = a + 3, d = a + 2;
      AddOrientedTriangle(m, a, d, c);
      AddOrientedTriangle(m, a, c, b);
    }
  }
  // End caps, when the profile does not close to a point.
  for (size_t i : {size_t{0}, n - 1}) {
    const glm::vec3 nrm(i == 0 ? -1.0f : 1.0f, 0.0f, 0.0f);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    glm::vec3 centre(0.0f);
    for (size_t j = 0; j < k; ++j) centre += pos(i, j);
    centre /= static_cast<float>(k);
    m.positions.push_back(centre);
    m.normals.push_back(nrm);
    m.colors.push_back(p.spine);
    for (size_t j = 0; j < k; ++j) {
      m.positions.push_back(pos(i, j));
      m.normals.push_back(nrm);
      m.colors.push_back(p.spine);
    }
    for (size_t j = 0; j < k; ++j)
      AddOrientedTriangle(m, base, base + 1 + static_cast<std::uint32_t>(j),
                          base + 1 + static_cast<std::uint32_t>((j + 1) % k));
  }
  RemoveDegenerate(m);
  return m;
}

}  // namespace qh::gen

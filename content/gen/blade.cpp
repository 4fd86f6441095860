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

enum Face { kFlat, kEdge, kSpine };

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
    } else {
      const float b = std::min(p.bevel, 0.6f * h);
      r = {{{bot, e}, kEdge},  {{bot + b, t}, kFlat},  {{top, t}, kSpine},
           {{top, -t}, kFlat}, {{bot + b, -t}, kEdge}, {{bot, -e}, kEdge}};
    }
  }
  const size_t k = rings[0].size();
  const glm::vec4 colours[] = {p.flat, p.edge, p.spine};
  auto pos = [&](size_t i, size_t j) { return glm::vec3(p.x[i], rings[i][j].yz.x, rings[i][j].yz.y); };

  for (size_t j = 0; j < k; ++j) {
    const size_t j2 = (j + 1) % k;
    const glm::vec4 colour = colours[rings[0][j].face];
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
      for (const glm::vec3& q : {a, b}) {
        m.positions.push_back(q);
        m.normals.push_back(nrm);
        m.colors.push_back(colour);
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

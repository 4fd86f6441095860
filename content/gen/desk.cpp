/*
 * Builds the desk slab as one mesh: a flat grid for the top, a bevel and a side along each of the
 * four edges, then a single quad underneath. The parts append to the same arrays through Vertex,
 * and triangles refer to the indices it returns. Faces with different normals share no vertices,
 * which keeps their edges crisp and lets each carry its own baked grey shade.
 */
#include "content/gen/desk.h"

#include "content/gen/shapes.h"

namespace qh::gen {

namespace {

constexpr float kThickness = 0.06f;
constexpr float kBevel = 0.012f;

// Appends to all four arrays together, so one index addresses the same vertex in each.
std::uint32_t Vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv, float shade) {
  m.positions.push_back(p);
  m.normals.push_back(glm::normalize(n));
  m.uvs.push_back(uv);
  m.colors.push_back(glm::vec4(shade, shade, shade, 1.0f));
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

glm::vec2 TopUv(glm::vec3 p) {
  // Both axes divide by the width, so z from -1.2 to 1.2 maps to v from 0 to 1.5.
  return glm::vec2((p.x + 0.5f * kDeskWidth) / kDeskWidth, (p.z + 0.5f * kDeskDepth) / kDeskWidth);
}

}  // namespace

MeshData MakeDesk() {
  MeshData m;
  const float hx = 0.5f * kDeskWidth, hz = 0.5f * kDeskDepth;
  // The top as a grid, so per-vertex lighting still has something to work with.
  const int cols = 8, rows = 12;
  // The grid stops one bevel width short of the outline, where the bevel's upper edge begins.
  const float ix = hx - kBevel, iz = hz - kBevel;
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      const glm::vec3 p(-ix + 2 * ix * c / cols, 0.0f, -iz + 2 * iz * r / rows);
      Vertex(m, p, {0, 1, 0}, TopUv(p), 1.0f);
    }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Each row holds cols + 1 = 9 vertices: r = 1, c = 2 gives a = 11, b = 12, d = 20, e = 21.
      const std::uint32_t a = base + r * (cols + 1) + c, b = a + 1, d = a + cols + 1, e = d + 1;
      AddOrientedTriangle(m, a, b, e);
      AddOrientedTriangle(m, a, e, d);
    }
  // Around the rim: a bevel, then the side down to the underside.
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    const glm::vec2 c0 = corners[k], c1 = corners[(k + 1) % 4];
    const glm::vec2 mid = 0.5f * (c0 + c1);
    const glm::vec3 out(mid.x, 0.0f, mid.y);
    // Even k joins corners that differ in x, so those edges run along the width; odd ones run
    // along the depth.
    const float length = (k % 2 == 0) ? kDeskWidth : kDeskDepth;
    auto ring = [&](glm::vec2 c, float inset, float y) { return glm::vec3(c.x * (hx - inset), y, c.y * (hz - inset)); };
    struct Band {
      float inset0, y0, inset1, y1;
      glm::vec3 n;
      float shade;
    } bands[2] = {{kBevel, 0.0f, 0.0f, -kBevel, glm::normalize(out + glm::vec3(0, 1, 0)), 0.9f},
                  {0.0f, -kBevel, 0.0f, -kThickness, out, 0.72f}};
    for (const Band& b : bands) {
      const glm::vec3 p0 = ring(c0, b.inset0, b.y0), p1 = ring(c1, b.inset0, b.y0);
      const glm::vec3 q0 = ring(c0, b.inset1, b.y1), q1 = ring(c1, b.inset1, b.y1);
      // v grows downwards from the top at the same scale as u, so the texture is not stretched on
      // the sides.
      const float v0 = -b.y0 / kDeskWidth, v1 = -b.y1 / kDeskWidth;
      // The triangles below use a + 1 to a + 3, so these four calls must stay consecutive and in
      // this order.
      const std::uint32_t a = Vertex(m, p0, b.n, {0.0f, v0}, b.shade);
      Vertex(m, p1, b.n, {length / kDeskWidth, v0}, b.shade);
      Vertex(m, q1, b.n, {length / kDeskWidth, v1}, b.shade);
      Vertex(m, q0, b.n, {0.0f, v1}, b.shade);
      AddOrientedTriangle(m, a, a + 1, a + 2);
      AddOrientedTriangle(m, a, a + 2, a + 3);
    }
  }
  // Underside, facing down.
  const std::uint32_t u = Vertex(m, {-hx, -kThickness, -hz}, {0, -1, 0}, {0, 0}, 0.5f);
  Vertex(m, {hx, -kThickness, -hz}, {0, -1, 0}, {1, 0}, 0.5f);
  // v ends at 1.5 because 2.4 / 1.6 = 1.5, matching the scale of the top.
  Vertex(m, {hx, -kThickness, hz}, {0, -1, 0}, {1, 1.5f}, 0.5f);
  Vertex(m, {-hx, -kThickness, hz}, {0, -1, 0}, {0, 1.5f}, 0.5f);
  AddOrientedTriangle(m, u, u + 1, u + 2);
  AddOrientedTriangle(m, u, u + 2, u + 3);
  return m;
}

}  // namespace qh::gen

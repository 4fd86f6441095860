/*
 * Builds the desk slab as one mesh: a gridded top, then a bevel and a side along each of the four
 * edges, then a flat underside. Vertices are appended piece by piece, and triangles refer to them
 * by the index Vertex returns. The pieces share no vertices, so each keeps its own normal and
 * shade; they meet without gaps because all take their positions from the same bevel, thickness
 * and far-edge values.
 */
#include "content/gen/desk.h"

#include <algorithm>
#include <cmath>

#include "content/gen/shapes.h"

namespace qh::gen {

namespace {

constexpr float kThickness = 0.06f;
constexpr float kBevel = 0.012f;

std::uint32_t Vertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv, float shade) {
  m.positions.push_back(p);
  m.normals.push_back(glm::normalize(n));
  m.uvs.push_back(uv);
  m.colors.push_back(glm::vec4(shade, shade, shade, 1.0f));
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// The slab's edge on side `side` of z (-1 far, 1 near): the far one past the run-on.
float Edge(float side) { return side < 0 ? -0.5f * kDeskDepth - kDeskRunOn : 0.5f * kDeskDepth; }

// Dividing both axes by the width keeps the texture square: z = 1.2 gives v = 1.5, z = -1.2 gives
// 0, and the run-on goes negative.
glm::vec2 TopUv(glm::vec3 p) {
  return glm::vec2((p.x + 0.5f * kDeskWidth) / kDeskWidth, (p.z + 0.5f * kDeskDepth) / kDeskWidth);
}

}  // namespace

MeshData MakeDesk() {
  MeshData m;
  const float hx = 0.5f * kDeskWidth, hz = 0.5f * kDeskDepth;
  // The top as a grid, so per-vertex lighting still has something to work with: the
  // table's rows, then the run-on's in rows as deep, the last one shorter.
  constexpr std::uint32_t cols = 8, rows = 12;
  const float ix = hx - kBevel, iz = hz - kBevel, step = 2 * iz / rows;
  // With step = 2.376 / 12 = 0.198, 1.4 / 0.198 rounds up to 8 rows.
  const int runOnRows = static_cast<int>(std::ceil(kDeskRunOn / step));
  auto addRow = [&](float z) {
    for (std::uint32_t c = 0; c <= cols; ++c) {
      const glm::vec3 p(-ix + 2 * ix * static_cast<float>(c) / cols, 0.0f, z);
      Vertex(m, p, {0, 1, 0}, TopUv(p), 1.0f);
    }
  };
  auto join = [&](std::uint32_t row0, std::uint32_t row1) {
    for (std::uint32_t c = 0; c < cols; ++c) {
      const std::uint32_t a = row0 + c, b = a + 1, d = row1 + c, e = d + 1;
      AddOrientedTriangle(m, a, b, e);
      AddOrientedTriangle(m, a, e, d);
    }
  };
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (std::uint32_t r = 0; r <= rows; ++r) addRow(-iz + 2 * iz * static_cast<float>(r) / rows);
  for (std::uint32_t r = 0; r < rows; ++r) join(base + r * (cols + 1), base + (r + 1) * (cols + 1));
  // Row 0 is the table's far row, so the run-on continues from its vertices with no seam.
  std::uint32_t last = base;
  for (int r = 1; r <= runOnRows; ++r) {
    const auto row = static_cast<std::uint32_t>(m.positions.size());
    // The clamp stops row 8 at z = -2.588, exactly where the far bevel's inner edge lies.
    addRow(std::max(-iz - step * r, -iz - kDeskRunOn));
    join(row, last);
    last = row;
  }
  // Around the rim: a bevel, then the side down to the underside.
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    const glm::vec2 c0 = corners[k], c1 = corners[(k + 1) % 4];
    const glm::vec2 mid = 0.5f * (c0 + c1);
    const glm::vec3 out(mid.x, 0.0f, mid.y);
    const float length = (k % 2 == 0) ? kDeskWidth : kDeskDepth + kDeskRunOn;
    // Subtracting c.y * inset moves the point inward on both the near and the far edge.
    auto ring = [&](glm::vec2 c, float inset, float y) { return glm::vec3(c.x * (hx - inset), y, Edge(c.y) - c.y * inset); };
    struct Band {
      float inset0, y0, inset1, y1;
      glm::vec3 n;
      float shade;
    } bands[2] = {{kBevel, 0.0f, 0.0f, -kBevel, glm::normalize(out + glm::vec3(0, 1, 0)), 0.9f},
                  {0.0f, -kBevel, 0.0f, -kThickness, out, 0.72f}};
    for (const Band& b : bands) {
      const glm::vec3 p0 = ring(c0, b.inset0, b.y0), p1 = ring(c1, b.inset0, b.y0);
      const glm::vec3 q0 = ring(c0, b.inset1, b.y1), q1 = ring(c1, b.inset1, b.y1);
      // Depth below the top over the width, the same texture scale as the top's.
      const float v0 = -b.y0 / kDeskWidth, v1 = -b.y1 / kDeskWidth;
      // The corners must be pushed in order around the quad, since the triangles count on from a.
      const std::uint32_t a = Vertex(m, p0, b.n, {0.0f, v0}, b.shade);
      Vertex(m, p1, b.n, {length / kDeskWidth, v0}, b.shade);
      Vertex(m, q1, b.n, {length / kDeskWidth, v1}, b.shade);
      Vertex(m, q0, b.n, {0.0f, v1}, b.shade);
      AddOrientedTriangle(m, a, a + 1, a + 2);
      AddOrientedTriangle(m, a, a + 2, a + 3);
    }
  }
  // Underside, facing down.
  const std::uint32_t u = Vertex(m, {-hx, -kThickness, Edge(-1)}, {0, -1, 0}, {0, 0}, 0.5f);
  // The corners take no inset, to meet the sides' lower edges.
  Vertex(m, {hx, -kThickness, Edge(-1)}, {0, -1, 0}, {1, 0}, 0.5f);
  Vertex(m, {hx, -kThickness, hz}, {0, -1, 0}, {1, 1.5f}, 0.5f);
  Vertex(m, {-hx, -kThickness, hz}, {0, -1, 0}, {0, 1.5f}, 0.5f);
  AddOrientedTriangle(m, u, u + 1, u + 2);
  AddOrientedTriangle(m, u, u + 2, u + 3);
  return m;
}

}  // namespace qh::gen

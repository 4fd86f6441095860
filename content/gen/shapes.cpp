/*
 * Builds triangle meshes for basic solids and flat shapes, and merges meshes under a transform.
 * Curved shapes describe themselves as a function from grid row and column to position and normal,
 * which one helper turns into vertices and triangles; flat-faced ones add their vertices directly.
 * Either way the normals are written first, because the winding of each triangle is then chosen to
 * agree with them. Shapes whose rows or edges can collapse to a point finish with a pass that
 * drops triangles of no area. Merging shifts the source's indices past the vertices already there
 * and keeps the attribute arrays in step.
 */
#include "content/gen/shapes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <vector>

#include "engine/core/det_math.h"
#include "engine/core/det_rotation.h"

namespace qh::gen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Fills the four attribute arrays together so they stay the same length, and returns the new
// index. The normal may have any length but zero, since it is normalised here.
std::uint32_t AddVertex(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv = glm::vec2(0.0f)) {
  m.positions.push_back(p);
  m.normals.push_back(glm::normalize(n));
  m.uvs.push_back(uv);
  m.colors.push_back(glm::vec4(1.0f));
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// Emits a (rows+1) x (cols+1) vertex grid filled by f(i, j) -> {position, normal}.
template <class F>
void Grid(MeshData& m, int rows, int cols, F f) {
  // Indices are offset by the vertices already present, so several grids can share one mesh, as
  // the six faces of RoundedBox do. On a closed shape the first and last columns coincide but stay
  // separate vertices, which lets the texture coordinate run from 0 to 1 without jumping back.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (int i = 0; i <= rows; ++i) {
    for (int j = 0; j <= cols; ++j) {
      glm::vec3 p, n;
      f(i, j, p, n);
      AddVertex(m, p, n, glm::vec2(static_cast<float>(j) / cols, static_cast<float>(i) / rows));
    }
  }
  const auto stride = static_cast<std::uint32_t>(cols + 1);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const std::uint32_t a = base + i * stride + j, b = a + 1, d = a + stride, c = d + 1;
      AddOrientedTriangle(m, a, b, c);
      AddOrientedTriangle(m, a, c, d);
    }
  }
}

// Gives two unit vectors that form a right-handed frame with a unit axis. The helper switches from
// y to x when the axis is nearly vertical, where the cross product with y would shrink towards
// zero and could not be normalised.
void Frame(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
  const glm::vec3 helper = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  u = glm::normalize(glm::cross(helper, axis));
  v = glm::cross(axis, u);
}

// Pads an attribute that covers only some of the vertices. An empty array stays empty, which means
// the mesh does not carry that attribute.
void SyncAttributes(MeshData& m) {
  if (!m.uvs.empty() && m.uvs.size() < m.positions.size()) m.uvs.resize(m.positions.size(), glm::vec2(0.0f));
  if (!m.colors.empty() && m.colors.size() < m.positions.size()) m.colors.resize(m.positions.size(), glm::vec4(1.0f));
}

}  // namespace

glm::mat4 Translate(glm::vec3 t) { return glm::translate(glm::mat4(1.0f), t); }
glm::mat4 Scale(glm::vec3 s) { return glm::scale(glm::mat4(1.0f), s); }
glm::mat4 Rotate(float radians, glm::vec3 axis) { return dmath::RotationMatrix(radians, axis); }

// The two meshes must be different objects: the loop runs to the source's size while the
// destination grows.
void Append(MeshData& dst, const MeshData& src, const glm::mat4& transform) {
  const size_t old = dst.positions.size();
  // Normals need the inverse transpose to stay perpendicular under uneven scaling: with scale (2,
  // 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) before it is normalised.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(transform)));
  // An attribute that one side has and the other lacks gets defaults on the other side.
  if (!src.uvs.empty() && dst.uvs.empty() && old > 0) dst.uvs.assign(old, glm::vec2(0.0f));
  if (!src.colors.empty() && dst.colors.empty() && old > 0) dst.colors.assign(old, glm::vec4(1.0f));
  for (size_t i = 0; i < src.positions.size(); ++i) {
    dst.positions.push_back(glm::vec3(transform * glm::vec4(src.positions[i], 1.0f)));
    const glm::vec3 n = i < src.normals.size() ? nm * src.normals[i] : glm::vec3(0, 1, 0);
    const float len = glm::length(n);
    dst.normals.push_back(len > 1e-12f ? n / len : glm::vec3(0, 1, 0));
    if (!src.uvs.empty()) dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.0f));
    if (!src.colors.empty()) dst.colors.push_back(i < src.colors.size() ? src.colors[i] : glm::vec4(1.0f));
  }
  // Covers the opposite case to the two assigns above: the destination has an attribute that the
  // source lacks, so the new vertices get the default.
  SyncAttributes(dst);
  // A mirroring transform turns faces inside out; swap two corners back.
  const bool flip = glm::determinant(glm::mat3(transform)) < 0.0f;
  for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
    const auto a = static_cast<std::uint32_t>(old + src.indices[t]);
    const auto b = static_cast<std::uint32_t>(old + src.indices[t + 1]);
    const auto c = static_cast<std::uint32_t>(old + src.indices[t + 2]);
    dst.indices.push_back(a);
    dst.indices.push_back(flip ? c : b);
    dst.indices.push_back(flip ? b : c);
  }
}

// The colour replaces whatever colours the source had; it does not multiply them.
void Append(MeshData& dst, const MeshData& src, const glm::mat4& transform, glm::vec4 colour) {
  const size_t old = dst.positions.size();
  Append(dst, src, transform);
  // When neither mesh had colours the array is still empty here, so the older vertices become
  // white before the new range is filled.
  if (dst.colors.size() < dst.positions.size()) dst.colors.resize(dst.positions.size(), glm::vec4(1.0f));
  std::fill(dst.colors.begin() + static_cast<std::ptrdiff_t>(old), dst.colors.end(), colour);
}

void Paint(MeshData& mesh, glm::vec4 colour) { mesh.colors.assign(mesh.positions.size(), colour); }

// Winds the triangle counter-clockwise as seen from the side its normals point to, swapping two
// corners if the face vector opposes their sum. Callers can therefore list corners in either
// order, but the vertices and normals must already be in the mesh.
void AddOrientedTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  const glm::vec3 avg = m.normals[a] + m.normals[b] + m.normals[c];
  m.indices.push_back(a);
  if (glm::dot(face, avg) < 0.0f) std::swap(b, c);
  m.indices.push_back(b);
  m.indices.push_back(c);
}

// Only indices are removed. Vertices stay where they are, so the surviving indices remain valid,
// though some vertices may end up unused.
void RemoveDegenerate(MeshData& m) {
  std::vector<std::uint32_t> kept;
  kept.reserve(m.indices.size());
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const glm::vec3& a = m.positions[m.indices[t]];
    const glm::vec3& b = m.positions[m.indices[t + 1]];
    const glm::vec3& c = m.positions[m.indices[t + 2]];
    if (glm::length(glm::cross(b - a, c - a)) > 1e-12f) kept.insert(kept.end(), &m.indices[t], &m.indices[t] + 3);
  }
  m.indices.swap(kept);
}

// Takes half extents. Points are laid out on the six faces of the sharp box, then each is pulled
// onto the sphere of radius r round the nearest point of the inner core box. With h = (1, 1, 1)
// and r = 0.25, the edge point (1, 1, 0) has core point (0.75, 0.75, 0) and lands near (0.927,
// 0.927, 0).
MeshData RoundedBox(glm::vec3 h, float r, int bevelSteps, int flatSteps) {
  r = std::clamp(r, 0.0f, std::min({h.x, h.y, h.z}));
  bevelSteps = std::max(1, bevelSteps);
  const glm::vec3 core = h - glm::vec3(r);
  // Sample positions along one axis: flat middle plus bevel rows at even angles.
  auto samples = [&](float half, float c) {
    std::vector<float> s;
    // The tangent spacing gives even angles after projection: with two bevel steps the offsets are
    // 0.414 r and r, which are 22.5 and 45 degrees round an edge. Each face covers half of the
    // bend and its neighbour the rest.
    for (int k = bevelSteps; k >= 1; --k) s.push_back(-(c + r * dmath::tan(0.25f * kPi * k / bevelSteps)));
    s.push_back(-c);
    if (c > 1e-6f) {
      for (int k = 1; k < flatSteps; ++k) s.push_back(-c + 2.0f * c * k / flatSteps);
      s.push_back(c);
    }
    for (int k = 1; k <= bevelSteps; ++k) s.push_back(c + r * dmath::tan(0.25f * kPi * k / bevelSteps));
    // Pins the ends to the exact half extent, free of rounding in the tangent, so neighbouring
    // faces meet at the same edge points.
    s.front() = -half;
    s.back() = half;
    return s;
  };
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const std::vector<float> su = samples(h[u], core[u]), sv = samples(h[v], core[v]);
    for (float sign : {-1.0f, 1.0f}) {
      const int rows = static_cast<int>(sv.size()) - 1, cols = static_cast<int>(su.size()) - 1;
      Grid(m, rows, cols, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
        glm::vec3 q;
        q[axis] = sign * h[axis];
        q[u] = su[j];
        q[v] = sv[i];
        const glm::vec3 inner = glm::clamp(q, -core, core);
        glm::vec3 d = q - inner;
        // With no radius the point lies on the core itself and has no direction, so the flat face
        // normal is used.
        if (glm::length(d) < 1e-9f) {
          d = glm::vec3(0.0f);
          d[axis] = sign;
        }
        n = glm::normalize(d);
        p = inner + r * n;
        if (r <= 0.0f) p = q;
      });
    }
  }
  RemoveDegenerate(m);
  return m;
}

// Two half spheres joined by one band. With capRings = 4, rows 0 to 4 go from the pole to the
// equator at a, rows 5 to 9 from the equator to the pole at b, and the band between 4 and 5 is the
// body. capRings must be at least 1, as it divides the angle. Coincident ends fall back to the z
// axis.
MeshData Capsule(glm::vec3 a, glm::vec3 b, float ra, float rb, int radial, int capRings) {
  glm::vec3 axis = b - a;
  const float len = glm::length(axis);
  axis = len > 1e-9f ? axis / len : glm::vec3(0, 0, 1);
  glm::vec3 u, v;
  Frame(axis, u, v);
  const int rows = 2 * capRings + 1;  // cap rings, body, cap rings
  MeshData m;
  Grid(m, rows, radial, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const bool atB = i > capRings;
    const float phi = atB ? 0.5f * kPi * (i - capRings - 1) / capRings : -0.5f * kPi + 0.5f * kPi * i / capRings;
    const float theta = 2.0f * kPi * j / radial;
    const glm::vec3 radialDir = dmath::cos(theta) * u + dmath::sin(theta) * v;
    n = dmath::cos(phi) * radialDir + dmath::sin(phi) * axis;
    p = (atB ? b : a) + (atB ? rb : ra) * n;
  });
  RemoveDegenerate(m);
  return m;
}

// Rows run from the bottom pole to the top one. Each pole is a whole row of vertices at
// practically one point, so half of the triangles there have no real area.
MeshData Sphere(float radius, int radial, int rings) {
  MeshData m;
  Grid(m, rings, radial, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const float phi = -0.5f * kPi + kPi * i / rings;
    const float theta = 2.0f * kPi * j / radial;
    n = glm::vec3(dmath::cos(phi) * dmath::cos(theta), dmath::sin(phi), -dmath::cos(phi) * dmath::sin(theta));
    p = radius * n;
  });
  RemoveDegenerate(m);
  return m;
}

MeshData Cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int radial, bool caps) {
  glm::vec3 axis = b - a;
  const float len = glm::length(axis);
  axis = len > 1e-9f ? axis / len : glm::vec3(0, 1, 0);
  glm::vec3 u, v;
  Frame(axis, u, v);
  // Tilts the side normal towards the narrower end: radii 2 and 1 over a length of 1 give slope 1,
  // a lean of 45 degrees. Equal radii give 0.
  const float slope = len > 1e-9f ? (ra - rb) / len : 0.0f;
  MeshData m;
  Grid(m, 1, radial, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const float theta = 2.0f * kPi * j / radial;
    const glm::vec3 dir = dmath::cos(theta) * u + dmath::sin(theta) * v;
    p = (i == 0 ? a : b) + (i == 0 ? ra : rb) * dir;
    n = dir + slope * axis;
  });
  if (caps) {
    for (int end = 0; end < 2; ++end) {
      const glm::vec3 c = end == 0 ? a : b;
      const float r = end == 0 ? ra : rb;
      const glm::vec3 n = end == 0 ? -axis : axis;
      // An end of zero radius is the tip of a cone and needs no cap.
      if (r <= 0.0f) continue;
      // Caps get their own vertices instead of reusing the side's, so the rim stays a hard edge
      // with a flat normal on the cap.
      const std::uint32_t centre = AddVertex(m, c, n, glm::vec2(0.5f));
      for (int j = 0; j <= radial; ++j) {
        const float theta = 2.0f * kPi * j / radial;
        AddVertex(m, c + r * (dmath::cos(theta) * u + dmath::sin(theta) * v), n,
                  glm::vec2(0.5f + 0.5f * dmath::cos(theta), 0.5f + 0.5f * dmath::sin(theta)));
      }
      for (int j = 0; j < radial; ++j) AddOrientedTriangle(m, centre, centre + 1 + j, centre + 2 + j);
    }
  }
  RemoveDegenerate(m);
  return m;
}

// The ring lies in the xz plane round the y axis. R reaches the middle of the tube and r is the
// tube's own radius, so the outer edge is at R + r.
MeshData Torus(float R, float r, int majorSegments, int minorSegments) {
  MeshData m;
  Grid(m, majorSegments, minorSegments, [&](int i, int j, glm::vec3& p, glm::vec3& n) {
    const float a = 2.0f * kPi * i / majorSegments, b = 2.0f * kPi * j / minorSegments;
    const glm::vec3 out(dmath::cos(a), 0.0f, dmath::sin(a));
    n = dmath::cos(b) * out + glm::vec3(0, dmath::sin(b), 0);
    p = R * out + r * n;
  });
  return m;
}

MeshData Box(glm::vec3 h) {
  MeshData m;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float sign : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = sign;
      const auto base = static_cast<std::uint32_t>(m.positions.size());
      // The corners go round the face, so both triangles share the diagonal from the first to the
      // third. Four vertices per face, 24 in total, keep the normals flat.
      for (int k = 0; k < 4; ++k) {
        glm::vec3 p;
        p[axis] = sign * h[axis];
        p[u] = (k == 1 || k == 2) ? h[u] : -h[u];
        p[v] = (k >= 2) ? h[v] : -h[v];
        AddVertex(m, p, n, glm::vec2((k == 1 || k == 2) ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f));
      }
      AddOrientedTriangle(m, base, base + 1, base + 2);
      AddOrientedTriangle(m, base, base + 2, base + 3);
    }
  }
  return m;
}

// The outline must be convex because each cap is a fan from its first point. Its points may run in
// either direction; fewer than three give an empty mesh.
MeshData ExtrudeConvex(const glm::vec2* outline, int count, float halfDepth) {
  MeshData m;
  if (count < 3) return m;
  for (float sign : {-1.0f, 1.0f}) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int i = 0; i < count; ++i) AddVertex(m, glm::vec3(outline[i], sign * halfDepth), glm::vec3(0, 0, sign));
    for (int i = 1; i + 1 < count; ++i) AddOrientedTriangle(m, base, base + i, base + i + 1);
  }
  // Sides: one flat quad per outline edge, facing away from the centroid.
  glm::vec2 centre(0.0f);
  for (int i = 0; i < count; ++i) centre += outline[i];
  centre /= static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const glm::vec2 p = outline[i], q = outline[(i + 1) % count];
    glm::vec2 e = q - p;
    glm::vec2 out(e.y, -e.x);
    // For a square centred on the origin, the edge from (-1, -1) to (1, -1) gives out = (0, -2),
    // already outward; listed the other way round it gives (0, 2) and is flipped.
    if (glm::dot(out, 0.5f * (p + q) - centre) < 0) out = -out;
    // A repeated outline point makes an edge with no length and so no direction to normalise.
    if (glm::length(out) < 1e-9f) continue;
    const glm::vec3 n(glm::normalize(out), 0.0f);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    AddVertex(m, glm::vec3(p, -halfDepth), n);
    AddVertex(m, glm::vec3(q, -halfDepth), n);
    AddVertex(m, glm::vec3(q, halfDepth), n);
    AddVertex(m, glm::vec3(p, halfDepth), n);
    AddOrientedTriangle(m, base, base + 1, base + 2);
    AddOrientedTriangle(m, base, base + 2, base + 3);
  }
  RemoveDegenerate(m);
  return m;
}

// Takes full sizes, unlike the half extents of Box. It faces +y, with the second texture
// coordinate growing towards +z.
MeshData QuadXZ(float width, float depth) {
  MeshData m;
  const float hw = 0.5f * width, hd = 0.5f * depth;
  const glm::vec3 up(0, 1, 0);
  AddVertex(m, {-hw, 0, -hd}, up, {0, 0});
  AddVertex(m, {hw, 0, -hd}, up, {1, 0});
  AddVertex(m, {hw, 0, hd}, up, {1, 1});
  AddVertex(m, {-hw, 0, hd}, up, {0, 1});
  AddOrientedTriangle(m, 0, 1, 2);
  AddOrientedTriangle(m, 0, 2, 3);
  return m;
}

MeshData DiskXZ(float radius, int segments) {
  MeshData m;
  const glm::vec3 up(0, 1, 0);
  AddVertex(m, glm::vec3(0.0f), up, glm::vec2(0.5f));
  // The last rim vertex repeats the first, so the final triangle can use index 2 + j without
  // wrapping.
  for (int j = 0; j <= segments; ++j) {
    const float a = 2.0f * kPi * j / segments;
    const float c = dmath::cos(a), s = dmath::sin(a);
    AddVertex(m, glm::vec3(radius * c, 0, radius * s), up, glm::vec2(0.5f + 0.5f * c, 0.5f + 0.5f * s));
  }
  for (int j = 0; j < segments; ++j) AddOrientedTriangle(m, 0, 1 + j, 2 + j);
  return m;
}

}  // namespace qh::gen

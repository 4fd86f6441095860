/*
 * Checks that generated meshes and models are sound, and measures their extent. The model check
 * tests the tree of parts, then hands each part's mesh to the mesh check. An ASSERT that fails
 * ends just the helper it is in, so the calling test runs on. The bounds helper widens a box the
 * caller owns, so several parts can be gathered in one; start it inverted, lo large and hi very
 * negative, or the starting values stay in the result.
 */
#pragma once
// Shared checks for generated geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/gen/model.h"
#include "engine/render/mesh_data.h"

namespace qh::gen::testing {

// Indices in range and in whole triangles, attribute arrays consistent, finite
// positions, unit normals, and every triangle facing the way its normals say.
inline void ExpectWellFormed(const MeshData& m, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(m.positions.empty());
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_TRUE(m.uvs.empty() || m.uvs.size() == m.positions.size());
  ASSERT_TRUE(m.colors.empty() || m.colors.size() == m.positions.size());
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  // Has to pass before the triangle loop below, which uses these indices to read positions and
  // normals.
  for (auto i : m.indices) ASSERT_LT(i, m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const glm::vec3 p = m.positions[i];
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "vertex " << i;
    ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-3f) << "normal " << i;
    if (!m.colors.empty()) {
      for (int k = 0; k < 4; ++k) ASSERT_TRUE(m.colors[i][k] >= 0.0f && m.colors[i][k] <= 1.0f) << "colour " << i;
    }
  }
  size_t inverted = 0, triangles = m.indices.size() / 3;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    // The cross product's length is twice the triangle's area. A triangle with almost none has no
    // dependable direction, so it is not judged.
    if (glm::length(face) < 1e-10f) continue;
    if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0.0f) ++inverted;
  }
  EXPECT_EQ(inverted, 0u) << "of " << triangles << " triangles";
}

// Parents come before children, names are unique, meshes are well formed.
inline void ExpectWellFormed(const Model& model, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(model.parts.empty());
  EXPECT_EQ(model.parts[0].parent, -1);
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const ModelPart& p = model.parts[i];
    if (i > 0) {
      EXPECT_GE(p.parent, 0) << p.name << " is a second root";
      EXPECT_LT(p.parent, static_cast<int>(i)) << p.name << " comes before its parent";
    }
    // For two parts with one name the lookup can match the index of just one, so the other fails
    // here.
    EXPECT_EQ(FindPart(model, p.name), static_cast<int>(i)) << "duplicate part name " << p.name;
    ExpectWellFormed(p.mesh, what + "/" + p.name);
  }
}

inline void Bounds(const MeshData& m, glm::vec3 offset, glm::vec3& lo, glm::vec3& hi) {
  for (const auto& p : m.positions) {
    lo = glm::min(lo, p + offset);
    hi = glm::max(hi, p + offset);
  }
}

}  // namespace qh::gen::testing

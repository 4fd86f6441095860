#pragma once
// Geometry in memory: indexed triangles with normals, texture coordinates and vertex
// colours. Procedural content builds these; the renderer uploads them.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace qh {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;      // may be empty: (0,0) everywhere; v = 0 is a texture's top row
  std::vector<glm::vec4> colors;   // may be empty: white everywhere
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise front faces

  bool empty() const { return indices.empty(); }
};

}  // namespace qh

/*
 * Keeps a mesh's bounds and version in step with its geometry.
 */
#include "engine/render/mesh.h"

#include <algorithm>

namespace qh {

Mesh::Mesh(std::string name, MeshData data) : name_(std::move(name)) { SetData(std::move(data)); }

Mesh::~Mesh() { gpu::Release(gpu_); }

void Mesh::SetData(MeshData data) {
  data_ = std::move(data);
  ++version_;
  min_ = max_ = glm::vec3(0.0f);
  if (data_.positions.empty()) return;
  // Starting from a real point keeps the origin out of the bounds of a mesh lying away from it.
  min_ = max_ = data_.positions.front();
  for (const glm::vec3& p : data_.positions) {
    min_ = glm::min(min_, p);
    max_ = glm::max(max_, p);
  }
}

}  // namespace qh

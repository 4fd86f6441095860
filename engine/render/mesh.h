#pragma once
// A mesh the renderer can draw: geometry in memory plus its GPU copy, uploaded when it is
// first drawn and again after SetData. Share one Mesh between many renderers (banknotes).
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/gpu.h"
#include "engine/render/mesh_data.h"

namespace qh {

class Mesh {
 public:
  Mesh() = default;
  Mesh(std::string name, MeshData data);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& name() const { return name_; }
  const MeshData& data() const { return data_; }
  void SetData(MeshData data);
  // Object-space bounds of the positions (both zero for an empty mesh).
  glm::vec3 boundsMin() const { return min_; }
  glm::vec3 boundsMax() const { return max_; }
  std::uint64_t version() const { return version_; }

  // Renderer bookkeeping.
  gpu::MeshBuffers& buffers() const { return gpu_; }

 private:
  std::string name_;
  MeshData data_;
  glm::vec3 min_{0.0f}, max_{0.0f};
  std::uint64_t version_ = 1;
  mutable gpu::MeshBuffers gpu_;
};

}  // namespace qh

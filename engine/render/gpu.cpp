#include "engine/render/gpu.h"

#include "engine/render/gl/gl.h"

namespace qh::gpu {
namespace {
std::uint64_t current = 0;
std::uint64_t lastId = 0;
}  // namespace

std::uint64_t CurrentContext() { return current; }
std::uint64_t BeginContext() { return current = ++lastId; }
void EndContext() { current = 0; }

void Release(MeshBuffers& b) {
  if (b.context != 0 && b.context == current) {
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.ibo) glDeleteBuffers(1, &b.ibo);
  }
  b = MeshBuffers{};
}

}  // namespace qh::gpu

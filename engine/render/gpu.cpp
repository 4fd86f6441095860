/*
 * Numbers each GL context as it begins so that buffers can be matched against the live one before
 * deletion, and queues textures to upload as weak references until the renderer drains them.
 */
#include "engine/render/gpu.h"

#include "engine/render/gl/gl.h"

namespace qh::gpu {
namespace {
std::uint64_t current = 0;
std::uint64_t lastId = 0;
std::vector<std::weak_ptr<Texture>> prepared;
}  // namespace

std::uint64_t CurrentContext() { return current; }
std::uint64_t BeginContext() { return current = ++lastId; }
void EndContext() { current = 0; }

// Handles from another context are forgotten without a GL call, since the same numbers could name
// other objects here.
void Release(MeshBuffers& b) {
  if (b.context != 0 && b.context == current) {
    if (b.vao) glDeleteVertexArrays(1, &b.vao);
    if (b.vbo) glDeleteBuffers(1, &b.vbo);
    if (b.ibo) glDeleteBuffers(1, &b.ibo);
  }
  b = MeshBuffers{};
}

void PrepareTexture(const std::shared_ptr<Texture>& texture) {
  if (texture && current != 0) prepared.push_back(texture);
}

std::vector<std::shared_ptr<Texture>> TakePreparedTextures() {
  std::vector<std::shared_ptr<Texture>> out;
  for (const auto& w : prepared)
    if (auto t = w.lock()) out.push_back(std::move(t));
  prepared.clear();
  return out;
}

}  // namespace qh::gpu

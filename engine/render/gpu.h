#pragma once
// GPU bookkeeping shared by the render components and the GL renderer. Handles carry the
// id of the GL context they were made in, so a mesh that outlives its window (a static
// cache freed at exit) never calls into a dead context.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/texture.h"

namespace qh::gpu {

// 0 when no GL context is current (headless runs, after the window closed).
std::uint64_t CurrentContext();
// The window platform: a context was made current (a fresh id) or is going away (0).
std::uint64_t BeginContext();
void EndContext();

struct MeshBuffers {
  unsigned vao = 0, vbo = 0, ibo = 0;
  int indexCount = 0;
  std::uint64_t version = 0;  // the Mesh version these buffers hold
  std::uint64_t context = 0;
};
// Frees the buffers if their context is still the current one; clears the handle.
void Release(MeshBuffers& buffers);

// A texture the game will show soon: the renderer uploads it before its next frame, so
// the frame that first shows it does not wait for the upload. Ignored without a context.
void PrepareTexture(const std::shared_ptr<Texture>& texture);
// The renderer: the textures asked for since, still held by the game.
std::vector<std::shared_ptr<Texture>> TakePreparedTextures();

}  // namespace qh::gpu

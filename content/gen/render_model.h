#pragma once
// A small software renderer for shop icons and previews: orthographic, z-buffered,
// Lambert plus a soft highlight, with an optional outline and drop shadow. Pure CPU.
#include <glm/glm.hpp>
#include <vector>

#include "content/gen/model.h"
#include "engine/image/image.h"

namespace qh::gen {

struct RenderView {
  glm::vec3 forward{0.0f, -1.0f, 0.0f};  // direction the camera looks
  glm::vec3 up{0.0f, 0.0f, -1.0f};       // world direction shown as screen up
  glm::vec3 toLight{-0.35f, 1.0f, 0.45f};
  float margin = 0.06f;  // empty border, as a fraction of the picture
  bool outline = true;
  glm::vec4 outlineColour{0.12f, 0.09f, 0.08f, 1.0f};
  float outlineWidth = 1.5f;  // in output pixels
  bool shadow = true;
  // When set, this world box is fitted to the picture instead of the whole mesh, so
  // parts outside it (a long forearm) run off the edge.
  bool fitBox = false;
  glm::vec3 boxMin{0.0f}, boxMax{0.0f};
  int supersample = 2;
};

// Several meshes placed in one picture; a texture (sampled with repeat, cut out where
// its alpha is under a half) multiplies the vertex colours.
struct RenderItem {
  const MeshData* mesh = nullptr;
  glm::mat4 transform{1.0f};
  const Image* texture = nullptr;
};
Image RenderItems(const std::vector<RenderItem>& items, int width, int height, const RenderView& view);

Image RenderMesh(const MeshData& mesh, int width, int height, const RenderView& view);
Image RenderModel(const Model& model, int width, int height, const RenderView& view);

}  // namespace qh::gen

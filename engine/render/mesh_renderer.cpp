/*
 * Resolves the colour a renderer draws with, its own before the material's, and the blending that
 * follows from it.
 */
#include "engine/render/mesh_renderer.h"

#include <nlohmann/json.hpp>

namespace qh {

Color MeshRenderer::color() const {
  if (colorOverride_) return *colorOverride_;
  return material ? material->color : Colors::White;
}

// An override counts here, so an opaque material faded to alpha 0.5 is blended.
bool MeshRenderer::drawsTransparent() const {
  return (material && material->transparent) || color().a < 0.999f;
}

void MeshRenderer::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled;
  out["mesh"] = mesh ? mesh->name() : std::string();
  out["material"] = material ? material->name : std::string();
  out["texture"] = material && material->mainTexture ? material->mainTexture->name() : std::string();
  const Color c = color();
  out["color"] = {c.r, c.g, c.b, c.a};
}

}  // namespace qh

#pragma once
// How a surface looks: a colour, an optional main texture (swappable at run time: the desk
// changes texture between levels) and a few switches. Materials are shared between
// renderers; a renderer's own colour (MeshRenderer::SetColor) overrides without touching it.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/image/texture.h"

namespace qh {

class Material {
 public:
  Material() = default;
  explicit Material(std::string name, Color color = Colors::White, std::shared_ptr<Texture> texture = nullptr)
      : name(std::move(name)), color(color), mainTexture(std::move(texture)) {}

  std::string name;
  Color color = Colors::White;
  std::shared_ptr<Texture> mainTexture;  // null: plain colour
  glm::vec2 mainTextureScale{1.0f};      // tiling
  glm::vec2 mainTextureOffset{0.0f};
  bool transparent = false;  // blended, drawn after the opaque pass, back to front
  bool unlit = false;        // colour as is, no light (screens, glows)
  bool doubleSided = false;  // thin sheets seen from both sides
  float specular = 0.0f;     // highlight strength: 0 matte, ~0.6 polished steel
  float shininess = 32.0f;   // highlight tightness
};

}  // namespace qh

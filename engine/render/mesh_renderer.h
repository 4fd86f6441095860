#pragma once
// Draws a mesh with a material at its object's transform. The renderer's colour starts as
// the material's; SetColor (animators key it) gives this renderer its own colour without
// changing the shared material.
#include <memory>
#include <optional>

#include "engine/anim/animated_color.h"
#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace qh {

class MeshRenderer : public Component, public AnimatedColor {
  QH_TYPE(MeshRenderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : mesh(std::move(mesh)), material(std::move(material)) {}

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  bool enabled = true;
  // A soft blob on the desk plane under this renderer's bounds (see BlobShadow for one
  // placed by hand).
  bool castShadows = false;

  Color color() const;
  void SetColor(const Color& c) { colorOverride_ = c; }
  void ResetColor() { colorOverride_.reset(); }
  bool hasOwnColor() const { return colorOverride_.has_value(); }
  void SetAnimatedColor(const Color& c) override { SetColor(c); }
  Color GetAnimatedColor() const override { return color(); }
  // Blended this frame: a transparent material, or a colour faded below opaque.
  bool drawsTransparent() const;

  void Dump(nlohmann::json& out) const override;

 private:
  std::optional<Color> colorOverride_;
};

}  // namespace qh

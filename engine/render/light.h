#pragma once
// The scene's key light: directional, shining along its object's local +Z. The first
// enabled light of the loaded scenes is used; ambient light comes from RenderSettings.
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace qh {

class Light : public Component {
  QH_TYPE(Light)
 public:
  Color color{1.0f, 0.93f, 0.80f, 1.0f};  // warm
  float intensity = 1.0f;
  bool enabled = true;

  // World direction the light travels in.
  glm::vec3 direction() const;
  static Light* main();

  void Dump(nlohmann::json& out) const override;
};

namespace RenderSettings {
// Light that reaches every surface, shadowed or not. Scenes set it in their builder.
inline Color ambientLight{0.36f, 0.36f, 0.42f, 1.0f};
}  // namespace RenderSettings

}  // namespace qh

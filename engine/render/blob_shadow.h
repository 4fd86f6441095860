#pragma once
// A soft dark disk on the desk plane under its object. It shrinks in darkness and grows
// in size as the object rises, and is gone at fadeHeight, so height reads at a glance.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace qh {

class BlobShadow : public Component {
  QH_TYPE(BlobShadow)
 public:
  glm::vec2 size{1.0f, 1.0f};  // diameters along the object's own x and z, on the desk
  float opacity = 0.5f;        // darkness when the object touches the plane
  float fadeHeight = 4.0f;     // height at which the shadow has faded out
  float growth = 0.25f;        // extra size per unit of height
  glm::vec3 offset{0.0f};      // from the object's position, world units
  float planeY = 0.0f;
  bool enabled = true;

  struct Footprint {
    glm::vec3 centre{0.0f};   // on the plane
    glm::vec2 axisX{0.5f, 0.0f};  // half extents in the xz plane
    glm::vec2 axisZ{0.0f, 0.5f};
    float alpha = 0.0f;
  };
  // Where and how dark the shadow is now; alpha 0 when there is nothing to draw.
  Footprint footprint() const;
  // The same rule for any height and size (MeshRenderer::castShadows uses it too).
  static Footprint Compute(glm::vec3 centre, float height, glm::vec2 axisX, glm::vec2 axisZ, float opacity,
                           float fadeHeight, float growth, float planeY);
};

}  // namespace qh

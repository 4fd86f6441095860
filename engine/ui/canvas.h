#pragma once
// A screen-space canvas: the root of an interface tree, laid out in reference pixels and
// scaled by the renderer to the window (keeping the aspect: the renderer letterboxes or
// matches width, its choice). Canvases are drawn in sortingOrder, then in scene order
// (UISystem::Canvases()).
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace qh {

inline constexpr glm::vec2 kReferenceResolution{540.0f, 960.0f};

class Canvas : public Component {
  QH_TYPE(Canvas)
 public:
  glm::vec2 referenceResolution = kReferenceResolution;
  int sortingOrder = 0;
  void Dump(nlohmann::json& out) const override;
};

}  // namespace qh

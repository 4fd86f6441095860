#pragma once
// Clips the drawing (and pointer presses) of the object's children to its rectangle.
// UISystem::DrawList() gives each item its clip rectangle.
#include "engine/core/component.h"

namespace qh {

class Mask : public Component {
  QH_TYPE(Mask)
 public:
  bool enabled = true;
  bool showMaskGraphic = true;  // whether the mask object's own Graphic is drawn
};

}  // namespace qh

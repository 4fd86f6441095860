#pragma once
// An object laid out on another part of the screen than its parent's rectangle (the safe
// area, at the top of a canvas, where the interface sits), wherever it is in the tree:
// - Whole: the whole screen, under a phone's notch and bars: backdrops, veils and shades
//   that should reach the screen's edges;
// - Design: the 540x960 design screen as the camera draws it on this screen (see Camera):
//   what follows the camera's picture, placed as on the design screen.
#include "engine/core/component.h"

namespace qh {

enum class ScreenPart { Whole, Design };

class ScreenArea : public Component {
  QH_TYPE(ScreenArea)
 public:
  ScreenPart part = ScreenPart::Whole;
};

}  // namespace qh

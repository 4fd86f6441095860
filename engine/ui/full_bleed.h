#pragma once
// An object directly under a canvas laid out on the whole screen, under a phone's notch and
// bars, where the rest of the interface sits on the canvas's safe area: for backdrops,
// veils and shades that should reach the screen's edges, and for what follows the
// camera's picture, which fills the whole screen too.
#include "engine/core/component.h"

namespace qh {

class FullBleed : public Component {
  QH_TYPE(FullBleed)
};

}  // namespace qh

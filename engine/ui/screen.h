#pragma once
// The reference screen of this frame, which the interface and the camera are laid out on:
// 540 reference pixels wide and as tall as the window's shape (the 960 of the design screen
// at least; see Viewport), with its safe area, the part clear of a phone's notch, rounded
// corners and home bar. A window's backend sets it from its size when it opens and at the
// start of every frame (before any behaviour runs, so a scene is built and laid out on the
// screen it is drawn on); with no window it is the 540x960 design screen, so runs without
// one lay out as ever.
#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace qh::Screen {

glm::vec2 size();
// Reference pixels, top left origin, y down.
UIRect safeArea();
// Where the design screen's top row sits on this one: at the safe area's top, so the
// camera's picture comes down with the interface, as far as the extra height allows.
float designTop();

void Set(glm::vec2 size, const UIRect& safeArea);
void Reset();

}  // namespace qh::Screen

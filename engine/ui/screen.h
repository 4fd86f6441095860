#pragma once
// The reference screen of this frame, which the interface and the camera are laid out on:
// 540 reference pixels wide and as tall as the window's shape (the 960 of the design screen
// at least; see Viewport), with its safe area, the part clear of a phone's notch, rounded
// corners and home bar. The renderer sets it from each frame's viewport; while nothing
// draws it is the 540x960 design screen, so runs without a window lay out as ever.
#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace qh::Screen {

glm::vec2 size();
// Reference pixels, top left origin, y down.
UIRect safeArea();

void Set(glm::vec2 size, const UIRect& safeArea);
void Reset();

}  // namespace qh::Screen

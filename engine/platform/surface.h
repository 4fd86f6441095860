#pragma once
// Where the game's picture sits in a backend's window, and the two mappings through the
// letterbox every backend needs: a pointer position in the window's own units (SDL's
// window units, a page's CSS pixels) to the reference pixels the game reads, and a
// reference rectangle (the text caret) back to window units, where an input method opens
// its candidates.
#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace qh {

struct Surface {
  glm::vec2 origin{0.0f};       // the drawing area's top left, in window units
  glm::vec2 size{1.0f};         // its size, in window units
  glm::ivec2 framebuffer{1};    // its size, in frame-buffer pixels

  glm::vec2 ToReference(glm::vec2 windowPoint) const;
  // At least one unit wide and high.
  UIRect ToWindow(const UIRect& reference) const;
};

}  // namespace qh

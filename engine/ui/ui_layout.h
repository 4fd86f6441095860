#pragma once
// Engine-internal: the layout walk. A frame maps an object's local (parent-space, y-up)
// coordinates to canvas coordinates (y-up); `rect` is the object's rectangle in those
// local coordinates (its children's parent rectangle).
#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace qh::ui {

struct Layout {
  glm::vec2 origin{0.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 rectMin{0.0f}, rectSize{0.0f};  // local, y up
  float canvasHeight = 0.0f;
  // The canvas's whole screen and the design screen on it, in canvas pixels, y up (the
  // canvas's own rect is its safe area).
  glm::vec2 screenMin{0.0f}, screenSize{0.0f};
  glm::vec2 designMin{0.0f}, designSize{0.0f};
  // The rectangle in canvas pixels, top left origin, y down.
  UIRect CanvasRect() const;
};

// The layout of a canvas's own object: the reference screen in the canvas's pixels (its
// reference width across, as tall as the screen's shape makes it), its children placed
// on the screen's safe area.
Layout CanvasLayout(glm::vec2 referenceResolution);
// The layout of `object` inside its parent's layout: a Canvas starts afresh, a
// RectTransform places itself (on the part of the screen its ScreenArea names, if any),
// any other object passes its parent's layout on.
Layout ChildLayout(const Layout& parent, const GameObject& object);
// The layout of an object, computed from its ancestors.
Layout LayoutOf(const GameObject& object);

}  // namespace qh::ui

#pragma once
// Rectangles of a frame's pixels, GL window coordinates (rows counted from the bottom).
#include <vector>

#include "engine/render/gl/gl.h"

namespace qh::gl {

struct ScreenRect {
  GLint x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Rectangles that do not overlap and together cover every pixel of `rects` inside
// `bounds`, in cells of `cell` pixels (so a little past them): what a costly full-screen
// pass needs to touch when only some places will be drawn over.
std::vector<ScreenRect> CoverRects(const std::vector<ScreenRect>& rects, const ScreenRect& bounds, int cell);

}  // namespace qh::gl

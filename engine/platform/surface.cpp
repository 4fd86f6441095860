/*
 * Converts by way of frame-buffer pixels, fitting the letterbox afresh from the current
 * framebuffer on each call, so nothing is cached.
 */
#include "engine/platform/surface.h"

#include <algorithm>

#include "engine/ui/viewport.h"

namespace qh {
namespace {
// At least 1 each way, so ToReference never divides by zero.
glm::vec2 Size(glm::vec2 v) { return glm::max(v, glm::vec2(1.0f)); }
glm::vec2 Pixels(glm::ivec2 v) { return glm::vec2(glm::max(v, glm::ivec2(1))); }
}  // namespace

glm::vec2 Surface::ToReference(glm::vec2 windowPoint) const {
  // With size 540 and framebuffer 1080 across, 100 units past origin becomes pixel 200.
  const glm::vec2 fb = (windowPoint - origin) * Pixels(framebuffer) / Size(size);
  return Viewport::Fit(framebuffer.x, framebuffer.y).ToReference(fb);
}

UIRect Surface::ToWindow(const UIRect& r) const {
  const Viewport v = Viewport::Fit(framebuffer.x, framebuffer.y);
  const glm::vec2 k = Size(size) / Pixels(framebuffer);
  const glm::vec2 a = origin + v.ToFramebuffer({r.x, r.y}) * k;
  const glm::vec2 b = origin + v.ToFramebuffer({r.xMax(), r.yMax()}) * k;
  return {a.x, a.y, std::max(1.0f, b.x - a.x), std::max(1.0f, b.y - a.y)};
}

}  // namespace qh

#pragma once
// Where the 540x960 reference screen sits in the window's frame buffer: as large as fits,
// centred, the rest letterboxed. Input and drawing both go through this one mapping.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace qh {

struct Viewport {
  static constexpr float kReferenceWidth = 540.0f;
  static constexpr float kReferenceHeight = 960.0f;

  int framebufferWidth = 540;
  int framebufferHeight = 960;
  int x = 0, y = 0;  // top-left corner in frame-buffer pixels, y down
  int width = 540, height = 960;

  static Viewport Fit(int fbWidth, int fbHeight) {
    Viewport v;
    v.framebufferWidth = std::max(1, fbWidth);
    v.framebufferHeight = std::max(1, fbHeight);
    const float s = std::min(v.framebufferWidth / kReferenceWidth, v.framebufferHeight / kReferenceHeight);
    v.width = std::max(1, static_cast<int>(std::lround(kReferenceWidth * s)));
    v.height = std::max(1, static_cast<int>(std::lround(kReferenceHeight * s)));
    v.x = (v.framebufferWidth - v.width) / 2;
    v.y = (v.framebufferHeight - v.height) / 2;
    return v;
  }
  // Frame-buffer pixels per reference pixel.
  float scale() const { return width / kReferenceWidth; }
  glm::vec2 ToReference(glm::vec2 framebufferPixel) const {
    return (framebufferPixel - glm::vec2(x, y)) / scale();
  }
  glm::vec2 ToFramebuffer(glm::vec2 reference) const { return reference * scale() + glm::vec2(x, y); }
};

}  // namespace qh

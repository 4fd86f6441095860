#pragma once
// Where the reference screen sits in the window's frame buffer. The screen is 540 reference
// pixels wide and takes the window's shape from the 540x960 of the design up to the
// tallest phones' (9:21 and a bit), so a tall phone is filled to its edges; a window
// wider than 9:16, or taller still, is letterboxed around it, centred. Input and drawing
// both go through this one mapping.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/ui/rect_transform.h"

namespace qh {

// How far a phone's notch, rounded corners and home bar reach into the window from each
// edge, in frame-buffer pixels.
struct Insets {
  float top = 0.0f, right = 0.0f, bottom = 0.0f, left = 0.0f;
};

struct Viewport {
  static constexpr float kReferenceWidth = 540.0f;
  static constexpr float kReferenceHeight = 960.0f;  // the design screen's, the least
  static constexpr float kTallestHeight = 1280.0f;

  int framebufferWidth = 540;
  int framebufferHeight = 960;
  int x = 0, y = 0;  // top-left corner in frame-buffer pixels, y down
  int width = 540, height = 960;
  glm::vec2 reference{kReferenceWidth, kReferenceHeight};  // the screen, in reference pixels
  // The part of it the insets leave clear, in reference pixels (top left origin, y down).
  UIRect safeArea{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};

  static Viewport Fit(int fbWidth, int fbHeight, const Insets& insets = {}) {
    Viewport v;
    v.framebufferWidth = std::max(1, fbWidth);
    v.framebufferHeight = std::max(1, fbHeight);
    const float tall = kReferenceWidth * static_cast<float>(v.framebufferHeight) / static_cast<float>(v.framebufferWidth);
    v.reference = {kReferenceWidth, std::clamp(tall, kReferenceHeight, kTallestHeight)};
    const float s = std::min(v.framebufferWidth / v.reference.x, v.framebufferHeight / v.reference.y);
    v.width = std::max(1, static_cast<int>(std::lround(v.reference.x * s)));
    v.height = std::max(1, static_cast<int>(std::lround(v.reference.y * s)));
    v.x = (v.framebufferWidth - v.width) / 2;
    v.y = (v.framebufferHeight - v.height) / 2;
    // A bar of the letterbox already keeps its edge clear by its own width.
    const float k = v.scale();
    const float left = std::max(0.0f, insets.left - v.x) / k;
    const float top = std::max(0.0f, insets.top - v.y) / k;
    const float right = std::max(0.0f, insets.right - (v.framebufferWidth - v.x - v.width)) / k;
    const float bottom = std::max(0.0f, insets.bottom - (v.framebufferHeight - v.y - v.height)) / k;
    v.safeArea = {left, top, std::max(0.0f, v.reference.x - left - right), std::max(0.0f, v.reference.y - top - bottom)};
    return v;
  }
  // Frame-buffer pixels per reference pixel.
  float scale() const { return width / reference.x; }
  glm::vec2 ToReference(glm::vec2 framebufferPixel) const {
    return (framebufferPixel - glm::vec2(x, y)) / scale();
  }
  glm::vec2 ToFramebuffer(glm::vec2 reference) const { return reference * scale() + glm::vec2(x, y); }
};

}  // namespace qh

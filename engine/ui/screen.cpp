/*
 * Holds the one shared screen size and safe area that layout reads, starting as the design screen;
 * Set replaces both and stores them as given.
 */
#include "engine/ui/screen.h"

#include <algorithm>

#include "engine/ui/viewport.h"

namespace qh::Screen {
namespace {
const glm::vec2 kDesign{Viewport::kReferenceWidth, Viewport::kReferenceHeight};
glm::vec2 size_ = kDesign;
UIRect safe_{0.0f, 0.0f, kDesign.x, kDesign.y};
}  // namespace

glm::vec2 size() { return size_; }
UIRect safeArea() { return safe_; }
// A 1000-tall screen with safe y 60 gives 40, all the spare height.
float designTop() { return std::clamp(safe_.y, 0.0f, std::max(0.0f, size_.y - kDesign.y)); }

void Set(glm::vec2 size, const UIRect& safeArea) {
  size_ = size;
  safe_ = safeArea;
}

void Reset() { Set(kDesign, {0.0f, 0.0f, kDesign.x, kDesign.y}); }

}  // namespace qh::Screen

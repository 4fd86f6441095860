#pragma once
// Anything whose colour an animation clip can key (the colour channels r, g, b, a).
// The renderer's MeshRenderer and the UI's Graphic implement it; an animator writes
// every component of the track's target object that implements it.
#include "engine/core/color.h"

namespace qh {

class AnimatedColor {
 public:
  virtual ~AnimatedColor() = default;
  virtual void SetAnimatedColor(const Color& color) = 0;
  virtual Color GetAnimatedColor() const = 0;
};

}  // namespace qh

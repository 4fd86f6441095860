#pragma once
// Looks the renderer adds to interface objects, placed next to a UIImage or Text:
// rounded corners for panels and pills, vertical fades, and Unity-style shadow and outline effects.
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace qh {

// The UIImage on this object draws with rounded corners (reference pixels).
class RoundedCorners : public Component {
  QH_TYPE(RoundedCorners)
 public:
  float radius = 16.0f;
};

// The UIImage on this object keeps its colour down to `fadeFrom` (a share of its height
// from the top), then runs evenly to its colour times `bottomColor` at its foot. Without a
// sprite it is drawn from the corners' colours alone: a shade across the screen costs a
// software renderer no texture reads.
class VerticalFade : public Component {
  QH_TYPE(VerticalFade)
 public:
  Color bottomColor{1.0f, 1.0f, 1.0f, 0.0f};
  float fadeFrom = 0.0f;
};

// A copy of the object's Text or UIImage drawn under it, offset (x right, y up, as in
// the editor). On images, softness blurs the copy's edge into a soft drop shadow.
class UIShadow : public Component {
  QH_TYPE(UIShadow)
 public:
  Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
  glm::vec2 effectDistance{2.0f, -2.0f};
  float softness = 0.0f;
};

// Copies of the object's Text drawn around it: a border that keeps a label readable over
// any background.
class UIOutline : public Component {
  QH_TYPE(UIOutline)
 public:
  Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
  glm::vec2 effectDistance{1.5f, -1.5f};
};

}  // namespace qh

#pragma once
// Something the interface draws: a colour, and whether pointer presses can land on it.
// What is drawn = color * tintColor: `color` is the authored colour (animator clips key it
// through AnimatedColor); `tintColor` belongs to the controls (a Button's press tint), so
// the two never fight. A disabled Graphic (or one on an inactive object) is not drawn and
// does not catch presses.
#include "engine/anim/animated_color.h"
#include "engine/core/behaviour.h"
#include "engine/core/color.h"

namespace qh {

class RectTransform;

class Graphic : public Behaviour, public AnimatedColor {
 public:
  Color color = Colors::White;
  Color tintColor = Colors::White;  // set by Selectable tints
  bool raycastTarget = true;

  Color drawColor() const { return color * tintColor; }
  RectTransform* rectTransform() const;

  void SetAnimatedColor(const Color& c) override { color = c; }
  Color GetAnimatedColor() const override { return color; }
  void Dump(nlohmann::json& out) const override;
};

}  // namespace qh

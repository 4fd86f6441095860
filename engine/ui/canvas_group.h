#pragma once
// Fades and locks a whole interface subtree at once: every graphic below is drawn at the
// product of the groups' alphas above it; while a group is not interactable no control
// below it can be pressed, and while it does not block raycasts presses go through it.
// Panels use it to appear (a panel can be active, as the game logic wants it, and still
// be invisible and untouchable until its entrance).
#include "engine/core/component.h"

namespace qh {

class GameObject;

class CanvasGroup : public Component {
  QH_TYPE(CanvasGroup)
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  void Dump(nlohmann::json& out) const override;

  // Over the object and its parents.
  static float AlphaOf(const GameObject& o);
  static bool AllowsInteraction(const GameObject& o);
  static bool AllowsRaycasts(const GameObject& o);
};

}  // namespace qh

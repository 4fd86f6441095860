#pragma once
// On a boss: the copy the game stands under "BossCopy" takes the far line, nearer the
// stack, facing the other way, so a boss level reads as two blades, not one.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"

class BossStance : public qh::Behaviour {
  QH_TYPE(BossStance)
 public:
  glm::vec3 copyOffset{0.0f};  // where the copy's "Stance" moves, from the template's place

  void Start() override;
};

/*
 * Moves and turns the "Stance" child of a boss that sits directly under "BossCopy"; a boss with
 * another parent stays as placed.
 */
#include "actors/boss_stance.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/det_rotation.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_system.h"

void BossStance::Start() {
  qh::GameObject* parent = gameObject().parent();
  if (!parent || parent->name != "BossCopy") return;
  qh::GameObject* stance = gameObject().FindChild("Stance");
  if (!stance) return;
  stance->transform.localPosition = copyOffset;
  stance->transform.localRotation = qh::dmath::AngleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
  // Comes last, once position and rotation are both set.
  qh::Physics::Teleported(gameObject());
}

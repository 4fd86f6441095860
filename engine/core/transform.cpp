/*
 * Converts between an object's stored local placement and its placement in the world. Nothing is
 * cached: each world value is worked out by walking up the parents, so a change to an ancestor
 * shows at once and the cost grows with depth. The setters go the other way, undoing the parent's
 * placement to find the local value to store.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/det_rotation.h"
#include "engine/core/game_object.h"

namespace qh {

// Written out: the numbers of translate * rotate * scale without the two matrix products.
glm::mat4 Transform::localMatrix() const {
  // The columns of the rotation matrix are the turned axes; scaling each one gives rotate * scale.
  const glm::mat3 r = glm::mat3_cast(localRotation);
  return glm::mat4(glm::vec4(r[0] * localScale.x, 0.0f), glm::vec4(r[1] * localScale.y, 0.0f),
                   glm::vec4(r[2] * localScale.z, 0.0f), glm::vec4(localPosition, 1.0f));
}

glm::mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? glm::vec3(p->localToWorldMatrix() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  const Transform* p = parent();
  // A parent at x = 10 with scale 2 and a world x of 14 gives a local x of 2. The parent's matrix
  // must be invertible, so no scale above this object may be zero.
  localPosition = p ? glm::vec3(glm::inverse(p->localToWorldMatrix()) * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  const Transform* p = parent();
  // The parent's rotation stands on the left because the local one applies first; SetRotation
  // relies on the same order.
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(const glm::quat& world) {
  const Transform* p = parent();
  localRotation = p ? glm::inverse(p->rotation()) * world : world;
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = dmath::EulerToQuat(glm::radians(degrees)); }

glm::vec3 Transform::localEulerAngles() const { return glm::degrees(dmath::QuatToEuler(localRotation)); }

glm::vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  // Multiplied axis by axis, without regard to rotations between the levels.
  return p ? p->lossyScale() * localScale : localScale;
}

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform : nullptr;
}

void Transform::SetParent(Transform* newParent, bool keepWorld) {
  if (!keepWorld) {
    owner_.SetParent(newParent ? &newParent->gameObject() : nullptr);
    return;
  }
  // Must be read before the owner moves, because localToWorldMatrix follows whatever parent is
  // current.
  const glm::mat4 world = localToWorldMatrix();
  owner_.SetParent(newParent ? &newParent->gameObject() : nullptr);
  const glm::mat4 local = newParent ? glm::inverse(newParent->localToWorldMatrix()) * world : world;
  glm::vec3 skew;
  glm::vec4 perspective;
  // Writes all three local fields at once. Skew and perspective are dropped, as a Transform has
  // nowhere to store them.
  glm::decompose(local, localScale, localRotation, localPosition, skew, perspective);
}

int Transform::childCount() const { return static_cast<int>(owner_.children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& kids = owner_.children();
  if (index < 0 || index >= static_cast<int>(kids.size())) return nullptr;
  return &kids[static_cast<size_t>(index)]->transform;
}

Transform* Transform::Find(std::string_view path) const {
  GameObject* found = owner_.FindChild(path);
  return found ? &found->transform : nullptr;
}

}  // namespace qh

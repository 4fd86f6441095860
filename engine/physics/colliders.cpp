/*
 * Keeps the list of live colliders and writes their settings as JSON. Construction appends to the
 * list and destruction removes, without a lock.
 */
#include "engine/physics/colliders.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/physics/collider_registry.h"

namespace qh {

namespace physics {
std::vector<Collider*>& Colliders() {
  static std::vector<Collider*> list;
  return list;
}
}  // namespace physics

Collider::Collider(Kind k) : kind(k) { physics::Colliders().push_back(this); }

Collider::~Collider() {
  auto& list = physics::Colliders();
  // Removal keeps the others in creation order, which physics uses to order its collision events.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void BoxCollider::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled;
  out["center"] = {center.x, center.y, center.z};
  out["size"] = {size.x, size.y, size.z};
}

void SphereCollider::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled;
  out["center"] = {center.x, center.y, center.z};
  out["radius"] = radius;
}

}  // namespace qh

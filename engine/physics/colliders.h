#pragma once
// Colliders: boxes and spheres anywhere in a template, and the Rigidbody that marks a
// body's root. Collision rules live in physics_system.h.
//
// Shapes follow the object's world transform: a box is oriented and scaled with it
// (center and size in the object's local space); a sphere's radius is scaled by the
// largest absolute axis of the world scale.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

#include "engine/core/component.h"

namespace qh {

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere };
  ~Collider() override;
  bool enabled = true;  // a disabled collider (or one on an inactive object) is ignored
  const Kind kind;      // read by the physics' inner loop instead of a cast

  // Physics bookkeeping: where the physics keeps this collider's pose and shape from the
  // last Detect() (valid: it was taken then and has not been placed since).
  struct PoseMemory {
    std::uint32_t slot = 0;
    bool valid = false;
  };
  PoseMemory lastPose;

 protected:
  explicit Collider(Kind k);
};

class BoxCollider : public Collider {
  QH_TYPE(BoxCollider)
 public:
  BoxCollider() : Collider(Kind::Box) {}
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};
  void Dump(nlohmann::json& out) const override;
};

class SphereCollider : public Collider {
  QH_TYPE(SphereCollider)
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  glm::vec3 center{0.0f};
  float radius = 0.5f;
  void Dump(nlohmann::json& out) const override;
};

// Marks the root of a body: colliders below it (down to the next Rigidbody) belong to it,
// and its behaviours receive the body's OnCollisionEnter. Templates put one on their root.
class Rigidbody : public Component {
  QH_TYPE(Rigidbody)
 public:
  bool isKinematic = true;  // no dynamics are simulated; kept for the scene builders' wording
};

}  // namespace qh

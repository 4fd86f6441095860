#pragma once
// Engine-internal: collider shapes in world space and their overlap tests.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qh {
class Collider;
}

namespace qh::physics {

// A world pose split for interpolation (no shear: the engine's transforms have none).
struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};
Pose Decompose(const glm::mat4& world);
Pose Lerp(const Pose& a, const Pose& b, float f);

struct Shape {
  bool sphere = false;
  glm::vec3 center{0.0f};
  glm::vec3 axes[3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // boxes: unit axes
  glm::vec3 half{0.0f};                                // boxes: half extents along the axes
  float radius = 0.0f;                                 // spheres
  float bound = 0.0f;                                  // bounding radius, around center
  // The smallest extent (for sub-step sizing) and a bounding radius.
  float minExtent() const;
  float boundRadius() const { return bound; }
};

// The collider's shape at a world pose of its object.
Shape ShapeAt(const Collider& collider, const Pose& pose);
// Makes `shape`, the collider's shape (same sizes) at a pose of the same scale, the shape at
// `pose`: only where it is and how it is turned change.
void MoveShape(const Collider& collider, const Pose& pose, Shape& shape);
// Touching counts as overlapping.
bool Overlap(const Shape& a, const Shape& b);
// Two boxes: the largest gap along the six face axes, a lower bound on their distance; above
// 0 exactly when Overlap(a, b) finds a face axis that separates them.
float FaceGap(const Shape& a, const Shape& b);

}  // namespace qh::physics

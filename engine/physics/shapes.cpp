#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/colliders.h"

namespace qh::physics {

Pose Decompose(const glm::mat4& m) {
  Pose p;
  p.position = glm::vec3(m[3]);
  glm::vec3 c[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
  for (int i = 0; i < 3; ++i) {
    p.scale[i] = glm::length(c[i]);
    c[i] = p.scale[i] > 1e-12f ? c[i] / p.scale[i] : glm::vec3(i == 0, i == 1, i == 2);
  }
  // A mirrored transform: put the flip into the scale so the rotation stays proper.
  if (glm::dot(glm::cross(c[0], c[1]), c[2]) < 0.0f) {
    p.scale.x = -p.scale.x;
    c[0] = -c[0];
  }
  p.rotation = glm::normalize(glm::quat_cast(glm::mat3(c[0], c[1], c[2])));
  return p;
}

Pose Lerp(const Pose& a, const Pose& b, float f) {
  Pose p;
  p.position = glm::mix(a.position, b.position, f);
  p.rotation = glm::slerp(a.rotation, b.rotation, f);
  p.scale = glm::mix(a.scale, b.scale, f);
  return p;
}

float Shape::minExtent() const {
  if (sphere) return radius;
  return std::min({half.x, half.y, half.z});
}

namespace {
// Where the collider's local center lands (most centers are the object's own origin).
glm::vec3 CenterAt(const glm::vec3& local, const Pose& pose) {
  if (local == glm::vec3(0.0f)) return pose.position;
  return pose.position + pose.rotation * (pose.scale * local);
}
}  // namespace

Shape ShapeAt(const Collider& collider, const Pose& pose) {
  Shape s;
  if (collider.kind == Collider::Kind::Sphere) {
    const auto* sphere = static_cast<const SphereCollider*>(&collider);
    s.sphere = true;
    s.center = CenterAt(sphere->center, pose);
    const glm::vec3 a = glm::abs(pose.scale);
    s.radius = std::fabs(sphere->radius) * std::max({a.x, a.y, a.z});
    s.bound = s.radius;
  } else {
    const auto* box = static_cast<const BoxCollider*>(&collider);
    s.center = CenterAt(box->center, pose);
    const glm::mat3 r = glm::mat3_cast(pose.rotation);
    for (int i = 0; i < 3; ++i) s.axes[i] = r[i];
    s.half = glm::abs(pose.scale * box->size) * 0.5f;
    s.bound = glm::length(s.half);
  }
  return s;
}

void MoveShape(const Collider& collider, const Pose& pose, Shape& s) {
  if (collider.kind == Collider::Kind::Sphere) {
    s.center = CenterAt(static_cast<const SphereCollider&>(collider).center, pose);
  } else {
    s.center = CenterAt(static_cast<const BoxCollider&>(collider).center, pose);
    const glm::mat3 r = glm::mat3_cast(pose.rotation);
    for (int i = 0; i < 3; ++i) s.axes[i] = r[i];
  }
}

namespace {
bool SphereSphere(const Shape& a, const Shape& b) {
  const glm::vec3 d = a.center - b.center;
  const float r = a.radius + b.radius;
  return glm::dot(d, d) <= r * r;
}

bool SphereBox(const Shape& s, const Shape& box) {
  const glm::vec3 d = s.center - box.center;
  glm::vec3 closest = box.center;
  for (int i = 0; i < 3; ++i) {
    const float t = std::clamp(glm::dot(d, box.axes[i]), -box.half[i], box.half[i]);
    closest += t * box.axes[i];
  }
  const glm::vec3 off = s.center - closest;
  return glm::dot(off, off) <= s.radius * s.radius;
}

// b's axes and center in a's frame, as the separating-axis tests read them.
struct Relative {
  float R[3][3], AbsR[3][3], t[3];
  Relative(const Shape& a, const Shape& b) {
    constexpr float kEps = 1e-6f;
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
#pragma GCC unroll 3
      for (int j = 0; j < 3; ++j) {
        R[i][j] = glm::dot(a.axes[i], b.axes[j]);
        AbsR[i][j] = std::fabs(R[i][j]) + kEps;
      }
    const glm::vec3 d = b.center - a.center;
    for (int i = 0; i < 3; ++i) t[i] = glm::dot(d, a.axes[i]);
  }
  // How far apart the boxes are along a's face axis i, and along b's face axis j.
  float AlongA(const Shape& a, const Shape& b, int i) const {
    const float rb = b.half[0] * AbsR[i][0] + b.half[1] * AbsR[i][1] + b.half[2] * AbsR[i][2];
    return std::fabs(t[i]) - (a.half[i] + rb);
  }
  float AlongB(const Shape& a, const Shape& b, int j) const {
    const float ra = a.half[0] * AbsR[0][j] + a.half[1] * AbsR[1][j] + a.half[2] * AbsR[2][j];
    const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    return std::fabs(tj) - (ra + b.half[j]);
  }
};

// Separating-axis test of two oriented boxes (Gottschalk's 15 axes); an axis separates when
// the gap along it is above 0.
bool BoxBox(const Shape& a, const Shape& b) {
  const Relative rel(a, b);
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i)
    if (rel.AlongA(a, b, i) > 0.0f) return false;
#pragma GCC unroll 3
  for (int j = 0; j < 3; ++j)
    if (rel.AlongB(a, b, j) > 0.0f) return false;
  const auto& R = rel.R;
  const auto& AbsR = rel.AbsR;
  const auto& t = rel.t;
#pragma GCC unroll 3
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
#pragma GCC unroll 3
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = a.half[i1] * AbsR[i2][j] + a.half[i2] * AbsR[i1][j];
      const float rb = b.half[j1] * AbsR[i][j2] + b.half[j2] * AbsR[i][j1];
      const float tt = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (tt > ra + rb) return false;
    }
  }
  return true;
}
}  // namespace

float FaceGap(const Shape& a, const Shape& b) {
  const Relative rel(a, b);
  float gap = rel.AlongA(a, b, 0);
  for (int i = 1; i < 3; ++i) gap = std::max(gap, rel.AlongA(a, b, i));
  for (int j = 0; j < 3; ++j) gap = std::max(gap, rel.AlongB(a, b, j));
  return gap;
}

bool Overlap(const Shape& a, const Shape& b) {
  if (a.sphere && b.sphere) return SphereSphere(a, b);
  if (a.sphere) return SphereBox(a, b);
  if (b.sphere) return SphereBox(b, a);
  return BoxBox(a, b);
}

}  // namespace qh::physics

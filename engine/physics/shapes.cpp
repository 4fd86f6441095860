#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/det_rotation.h"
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
  p.rotation = dmath::Slerp(a.rotation, b.rotation, f);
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

// The same test four lanes at a time (GCC's vector extension; the fourth lane is 0 and never
// separates). Every lane does the scalar test's operations in the same order, so the answer
// is the same to the last bit.
using Floats = float __attribute__((vector_size(16)));
using Lanes = std::int32_t __attribute__((vector_size(16)));

Floats Of(const glm::vec3& v) { return Floats{v.x, v.y, v.z, 0.0f}; }
Floats Abs(Floats v) {
  return Floats{std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2]), std::fabs(v[3])};
}
Floats Rot1(Floats v) { return Floats{v[1], v[2], v[0], 0.0f}; }  // lane j holds v[(j + 1) % 3]
Floats Rot2(Floats v) { return Floats{v[2], v[0], v[1], 0.0f}; }  // lane j holds v[(j + 2) % 3]
bool Any(Lanes m) {
  std::uint64_t w[2];
  std::memcpy(w, &m, sizeof w);
  return (w[0] | w[1]) != 0;
}

bool BoxBox(const Shape& a, const Shape& b) {
  constexpr float kEps = 1e-6f;
  // row[i] lane j and col[j] lane i: R[i][j] = dot(a.axes[i], b.axes[j]).
  const Floats ax{a.axes[0].x, a.axes[1].x, a.axes[2].x, 0.0f}, ay{a.axes[0].y, a.axes[1].y, a.axes[2].y, 0.0f},
      az{a.axes[0].z, a.axes[1].z, a.axes[2].z, 0.0f};
  const Floats bx{b.axes[0].x, b.axes[1].x, b.axes[2].x, 0.0f}, by{b.axes[0].y, b.axes[1].y, b.axes[2].y, 0.0f},
      bz{b.axes[0].z, b.axes[1].z, b.axes[2].z, 0.0f};
  Floats row[3], col[3], absRow[3], absCol[3];
  for (int i = 0; i < 3; ++i) {
    row[i] = a.axes[i].x * bx + a.axes[i].y * by + a.axes[i].z * bz;
    col[i] = ax * b.axes[i].x + ay * b.axes[i].y + az * b.axes[i].z;
    absRow[i] = Abs(row[i]) + kEps;
    absCol[i] = Abs(col[i]) + kEps;
  }
  const Floats pad{1.0f, 1.0f, 1.0f, 0.0f};
  for (int i = 0; i < 3; ++i) absRow[i] *= pad, absCol[i] *= pad;
  const glm::vec3 d = b.center - a.center;
  const Floats t = ax * d.x + ay * d.y + az * d.z;  // lane i: dot(d, a.axes[i])
  const Floats ha = Of(a.half), hb = Of(b.half);
  // a's face axes, then b's.
  const Floats rb = b.half[0] * absCol[0] + b.half[1] * absCol[1] + b.half[2] * absCol[2];
  if (Any(Abs(t) - (ha + rb) > 0.0f)) return false;
  const Floats ra = a.half[0] * absRow[0] + a.half[1] * absRow[1] + a.half[2] * absRow[2];
  const Floats tj = t[0] * row[0] + t[1] * row[1] + t[2] * row[2];
  if (Any(Abs(tj) - (ra + hb) > 0.0f)) return false;
  // The nine edge pairs: a's axis i with each of b's axes j (lane j).
  const float tt[3] = {t[0], t[1], t[2]};
  const Floats hb1 = Rot1(hb), hb2 = Rot2(hb);
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    const Floats edgeA = a.half[i1] * absRow[i2] + a.half[i2] * absRow[i1];
    const Floats edgeB = hb1 * Rot2(absRow[i]) + hb2 * Rot1(absRow[i]);
    const Floats dist = Abs(tt[i2] * row[i1] - tt[i1] * row[i2]);
    if (Any(dist > edgeA + edgeB)) return false;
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
